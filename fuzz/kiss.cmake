# KISS bytes from a TNC, deframed, decoded as AX.25 and formatted as monitor text.
skimbrel_add_fuzzer(kiss SOURCES ${CMAKE_CURRENT_LIST_DIR}/kiss_fuzzer.cpp
                    LIBS packethost_kiss SEEDS ${CMAKE_CURRENT_LIST_DIR}/corpus/kiss)
