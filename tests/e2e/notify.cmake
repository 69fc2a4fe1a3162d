# skimbrel --notify under Xvfb and openbox: with dunst on the private bus,
# and on a bus that has no notification service.
add_test(NAME e2e_notify COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/notify.sh ${CMAKE_BINARY_DIR} daemon)
add_test(NAME e2e_notify_noservice
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/notify.sh ${CMAKE_BINARY_DIR} noservice)
add_test(NAME e2e_notify_linklost
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/notify.sh ${CMAKE_BINARY_DIR} linklost)
set_tests_properties(e2e_notify e2e_notify_noservice e2e_notify_linklost PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
