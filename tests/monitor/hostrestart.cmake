# Skimbrel's window through a restart of packet-host, and programs that take
# the host's bus name without serving the link (python3-dbus).
find_program(SKIMBREL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
skimbrel_add_test(tst_hostrestart BUS GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostrestart.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/hostlinkfixture.h LIBS skimbrel_monitor)
add_dependencies(tst_hostrestart packet-host)
set_property(TEST tst_hostrestart APPEND PROPERTY ENVIRONMENT
             "SKIMBREL_PYTHON3=${SKIMBREL_SYSTEM_PYTHON3}"
             "SKIMBREL_NAMESQUATTER=${CMAKE_CURRENT_LIST_DIR}/namesquatter.py")
# The host's source in the caption, and a host that takes over (--replace).
skimbrel_add_test(tst_hostsource BUS GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostsource.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/hostlinkfixture.h LIBS skimbrel_monitor Qt6::Network)
add_dependencies(tst_hostsource packet-host)
