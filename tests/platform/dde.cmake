# Our DDE layer: its naming rule and ordering logic without a bus, and both
# sides on a private session bus.
skimbrel_add_test(tst_ddewire SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ddewire.cpp
                  LIBS skimbrel_dde)
skimbrel_add_test(tst_dde BUS SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dde.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/ddeserverthread.h LIBS skimbrel_dde)
