# packet-host on demand. The service file and the systemd user unit of the
# package, written here to name the built program; a test bus that reads only
# that service file; a test that lets it start the host. systemd-analyze
# checks the unit (nothing runs systemd here).
set(act ${CMAKE_CURRENT_BINARY_DIR}/activation)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/data/org.skimbrel.dde.Packet.service.in
             ${PROJECT_SOURCE_DIR}/data/packet-host.service.in ${PROJECT_SOURCE_DIR}/tests/testbus.conf)
foreach(file services/org.skimbrel.dde.Packet.service user/packet-host.service)
    get_filename_component(name ${file} NAME)
    file(READ ${PROJECT_SOURCE_DIR}/data/${name}.in text)
    string(REPLACE "@PACKET_HOST@" "$<TARGET_FILE:packet-host>" text "${text}")
    file(GENERATE OUTPUT ${act}/${file} CONTENT "${text}")
endforeach()
file(READ ${PROJECT_SOURCE_DIR}/tests/testbus.conf busconf)
string(REPLACE "<type>session</type>"
               "<type>session</type>\n  <servicedir>${act}/services</servicedir>" text "${busconf}")
file(GENERATE OUTPUT ${act}/bus.conf CONTENT "${text}")
# A second bus whose service starts the host 4 s late, longer than a call
# waits: a cold start at login on a small machine.
file(GENERATE OUTPUT ${act}/slow/org.skimbrel.dde.Packet.service CONTENT
     "[D-BUS Service]\nName=org.skimbrel.dde.Packet\nExec=/bin/sh -c \"sleep 4; exec $<TARGET_FILE:packet-host> --service\"\n")
string(REPLACE "<type>session</type>"
               "<type>session</type>\n  <servicedir>${act}/slow</servicedir>" text "${busconf}")
file(GENERATE OUTPUT ${act}/slowbus.conf CONTENT "${text}")

add_executable(tst_hostactivation ${CMAKE_CURRENT_LIST_DIR}/tst_hostactivation.cpp)
target_link_libraries(tst_hostactivation PRIVATE Qt6::Test Qt6::DBus skimbrel_dde)
target_include_directories(tst_hostactivation PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_dependencies(tst_hostactivation packet-host)
add_test(NAME tst_hostactivation
         COMMAND dbus-run-session --config-file=${act}/bus.conf -- $<TARGET_FILE:tst_hostactivation>)
set_tests_properties(tst_hostactivation PROPERTIES TIMEOUT 300 ENVIRONMENT
                     "SKIMBREL_BUILD_DIR=${CMAKE_BINARY_DIR};XDG_CONFIG_HOME=${SKIMBREL_TEST_CONFIG_HOME}")
add_test(NAME tst_hostactivation_slow
         COMMAND dbus-run-session --config-file=${act}/slowbus.conf --
                 $<TARGET_FILE:tst_hostactivation> startedSlowly)
set_tests_properties(tst_hostactivation_slow PROPERTIES TIMEOUT 300 ENVIRONMENT
                     "SKIMBREL_SLOW_START=1;XDG_CONFIG_HOME=${SKIMBREL_TEST_CONFIG_HOME}")

add_test(NAME packethost_unit_valid
         COMMAND sh -c "command -v systemd-analyze >/dev/null || { echo 'skip: systemd-analyze missing (package systemd)'; exit 77; }; rt=$(mktemp -d) && XDG_RUNTIME_DIR=$rt systemd-analyze --user --man=no verify \"$1\"; rc=$?; rm -rf \"$rt\"; exit $rc"
                 sh ${act}/user/packet-host.service)
set_tests_properties(packethost_unit_valid PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
skimbrel_skip_under_emulation(tst_hostactivation
    "a host that the bus starts runs through binfmt_misc's interpreter, whose path heads the command line by which the test knows the host it started (e2e_package checks the activation of the arm64 package)")
