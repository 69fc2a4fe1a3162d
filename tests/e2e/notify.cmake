# skimbrel --notify under Xvfb and openbox: with dunst on the private bus,
# and on a bus that has no notification service.
add_test(NAME e2e_notify COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/notify.sh ${CMAKE_BINARY_DIR} daemon)
add_test(NAME e2e_notify_noservice
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/notify.sh ${CMAKE_BINARY_DIR} noservice)
add_test(NAME e2e_notify_linklost
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/notify.sh ${CMAKE_BINARY_DIR} linklost)
set_tests_properties(e2e_notify e2e_notify_noservice e2e_notify_linklost PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
# The host's source in the caption and in a notification, with the host that
# the bus starts (tests/host/activation.cmake writes its bus), --replace and
# --status.
add_test(NAME e2e_host_source
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/hostsource.sh ${CMAKE_BINARY_DIR}
                 ${CMAKE_BINARY_DIR}/tests/host/activation/bus.conf)
set_tests_properties(e2e_host_source PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
