# The installed program under Xvfb and openbox: first run, a watch, a capture
# through the real Save As dialog, and the settings brought back next start.
add_test(NAME e2e_settings_commands
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/settings_commands.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_settings_commands PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)

# The README's run command: run-demo from another directory, no bus.
add_test(NAME e2e_run_demo COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_demo.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_run_demo PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
