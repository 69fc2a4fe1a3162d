# packet-host: its pieces without a bus, the program on a private bus, and a
# python3-dbus client written from the wire form in docs/host-link.md.
skimbrel_add_test(tst_packethost_core SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_packethost_core.cpp
                  LIBS packethost_core)
# packet-host ends with its session bus.
add_test(NAME packethost_ends_with_bus
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/endswithbus.sh $<TARGET_FILE:packet-host>
                 ${PROJECT_SOURCE_DIR}/tests/testbus.conf)
set_tests_properties(packethost_ends_with_bus PROPERTIES TIMEOUT 120
                     ENVIRONMENT XDG_CONFIG_HOME=${SKIMBREL_TEST_CONFIG_HOME})
# Its watch on the bus, on a bus daemon of the test's own that it ends.
skimbrel_add_test(tst_busgone SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_busgone.cpp
                  LIBS packethost_core)
target_compile_definitions(
    tst_busgone PRIVATE SKIMBREL_TEST_BUS_CONFIG="${PROJECT_SOURCE_DIR}/tests/testbus.conf")
# The reconnect back-off, on the test's own clock.
skimbrel_add_test(tst_retryschedule SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_retryschedule.cpp
                  LIBS packethost_core)
# packet-host.conf and --service, without a bus.
skimbrel_add_test(tst_hostconfig SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostconfig.cpp
                  LIBS packethost_core)
skimbrel_add_test(tst_packethost BUS SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_packethost.cpp
                  LIBS packethost_core)
add_dependencies(tst_packethost packet-host)

find_program(SKIMBREL_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME packethost_wireclient
         COMMAND ${SKIMBREL_TEST_BUS} ${SKIMBREL_SYSTEM_PYTHON3}
                 ${CMAKE_CURRENT_LIST_DIR}/wireclient.py $<TARGET_FILE:packet-host>)
set_tests_properties(packethost_wireclient PROPERTIES TIMEOUT 120
                     ENVIRONMENT XDG_CONFIG_HOME=${SKIMBREL_TEST_CONFIG_HOME})
# Recording and streaming replay: the file form, files, growing files, FIFOs.
skimbrel_add_test(tst_replayrecord SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_replayrecord.cpp
                  LIBS packethost_core)
# Several sources in one packet-host: TNCs and an APRS-IS server of the
# tests' own, each with its port character.
skimbrel_add_test(tst_hostsources BUS SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostsources.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/aprsisserver.cpp LIBS packethost_core)
target_compile_definitions(tst_hostsources PRIVATE PACKET_HOST="$<TARGET_FILE:packet-host>")
add_dependencies(tst_hostsources packet-host)
