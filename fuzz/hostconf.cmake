# packet-host.conf, the operator's file of standing options: the reader and
# the merge of its options with the command line.
skimbrel_add_fuzzer(hostconf SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostconf_fuzzer.cpp
                    LIBS packethost_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/corpus/hostconf)
