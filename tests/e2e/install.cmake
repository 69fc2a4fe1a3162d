# --help, --version and a wrong option of both programs, with no display.
add_test(NAME e2e_commandline COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/commandline.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_commandline PROPERTIES TIMEOUT 60)

# Where the real program keeps its files: a read-only install directory
# (per-user station) and a symlink in a station directory.
add_test(NAME e2e_station_layouts
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/station_layouts.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_station_layouts PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
