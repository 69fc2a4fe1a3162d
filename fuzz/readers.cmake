# The readers of the files and text that come from outside: the settings
# file, the host's packet.ini, the host's monitor text through the watch,
# the host's font file and the update sequencer of the link.
set(corpus ${CMAKE_CURRENT_LIST_DIR}/corpus)
skimbrel_add_fuzzer(settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_fuzzer.cpp
                    LIBS skimbrel_monitor_core SEEDS ${corpus}/settings)
skimbrel_add_fuzzer(hostini SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostini_fuzzer.cpp
                    LIBS skimbrel_monitor_core SEEDS ${corpus}/hostini)
# Long inputs of many arrivals: fewer rounds.
skimbrel_add_fuzzer(watchfilter SOURCES ${CMAKE_CURRENT_LIST_DIR}/watchfilter_fuzzer.cpp
                    LIBS skimbrel_monitor_core SEEDS ${corpus}/watchfilter ROUNDS 3000)
skimbrel_add_fuzzer(sequencer SOURCES ${CMAKE_CURRENT_LIST_DIR}/sequencer_fuzzer.cpp
                    LIBS skimbrel_platform SEEDS ${corpus}/sequencer)
# The generated host font and an ANSI one, as a real host ships it.
skimbrel_add_fuzzer(fon SOURCES ${CMAKE_CURRENT_LIST_DIR}/fon_fuzzer.cpp
                    LIBS skimbrel_platform SEEDS ${TOLVANE_FON} ${TOLVANE_ANSI_FON}
                    ROUNDS 1000 DEPENDS tolvane_fon)
