# A flood from a real packet-host into a real main window on a private bus:
# completeness and order, not speed.
skimbrel_add_test(tst_flood BUS GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_flood.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/hostlinkfixture.h LIBS skimbrel_monitor)
add_dependencies(tst_flood packet-host)
