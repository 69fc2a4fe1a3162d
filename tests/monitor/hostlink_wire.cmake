# Skimbrel linked to a host written from the wire form in docs/host-link.md alone, with
# another D-Bus library (python3-dbus).
find_program(SKIMBREL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
skimbrel_add_test(tst_hostlink_wire BUS GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostlink_wire.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/hostlinkfixture.h LIBS skimbrel_monitor)
set_property(TEST tst_hostlink_wire APPEND PROPERTY ENVIRONMENT
             "SKIMBREL_PYTHON3=${SKIMBREL_SYSTEM_PYTHON3}"
             "SKIMBREL_WIREHOST=${CMAKE_CURRENT_LIST_DIR}/wirehost.py")
