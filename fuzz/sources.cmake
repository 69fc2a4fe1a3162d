# packet-host's network sources under damaged input: the AGW stream and the
# APRS-IS (TNC2) stream, from the seed corpora in corpus/agw and corpus/tnc2.
# tst_sources_robustness checks the seeds' monitor texts and random input
# with a fixed seed; the fuzz targets (fuzz/CMakeLists.txt) add their own
# fixed-seed tests and run under libFuzzer with fuzz/run.sh.
skimbrel_add_test(tst_sources_robustness
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sources_robustness.cpp
                  LIBS packethost_agw packethost_aprsis)
skimbrel_add_fuzzer(agw SOURCES ${CMAKE_CURRENT_LIST_DIR}/agw_fuzzer.cpp
                    LIBS packethost_agw SEEDS ${CMAKE_CURRENT_LIST_DIR}/corpus/agw)
skimbrel_add_fuzzer(tnc2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tnc2_fuzzer.cpp
                    LIBS packethost_aprsis SEEDS ${CMAKE_CURRENT_LIST_DIR}/corpus/tnc2)
