# --help, --version and a wrong option of both programs, with no display.
add_test(NAME e2e_commandline COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/commandline.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_commandline PROPERTIES TIMEOUT 60)
