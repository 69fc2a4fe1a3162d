# packet-host's network sources under damaged input: the AGW stream and the
# APRS-IS (TNC2) stream, from the seed corpora in corpus/agw and corpus/tnc2.
#
# A fixed-seed test that CTest runs on every build, and two fuzz targets
# (fuzz_agw, fuzz_tnc2 under clang, tst_fuzz_agw and tst_fuzz_tnc2 on every
# build); sh fuzz/run.sh runs them with the others.
skimbrel_add_test(tst_sources_robustness
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sources_robustness.cpp
                  LIBS packethost_agw packethost_aprsis)

foreach(target agw tnc2)
    skimbrel_add_fuzzer(${target} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${target}_fuzzer.cpp
                        LIBS packethost_agw packethost_aprsis
                        SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
endforeach()
