# packet-host's line readers: the line splitter under any limit, way with
# long lines and cut of the stream, and the log reader with the recording
# form under any file given to --replay. Long inputs: fewer rounds, and a
# larger -max_len for libFuzzer, so that lines run past the limit and past
# many pieces.
skimbrel_add_fuzzer(linesplitter SOURCES ${CMAKE_CURRENT_LIST_DIR}/linesplitter_fuzzer.cpp
                    LIBS packethost_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/corpus/linesplitter
                    ROUNDS 3000 MAX_LEN 262144)
skimbrel_add_fuzzer(recording SOURCES ${CMAKE_CURRENT_LIST_DIR}/recording_fuzzer.cpp
                    LIBS packethost_core SEEDS ${CMAKE_CURRENT_LIST_DIR}/corpus/recording
                    ROUNDS 3000 MAX_LEN 262144)
