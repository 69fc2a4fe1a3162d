# The host link end to end: Skimbrel's main window linked to packet-host
# (a real process) on a private session bus.
skimbrel_add_test(tst_hostlink BUS GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostlink.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/hostlinkfixture.h LIBS skimbrel_monitor)
add_dependencies(tst_hostlink packet-host)
