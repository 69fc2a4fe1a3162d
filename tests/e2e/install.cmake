# --help, --version and a wrong option of both programs, with no display.
add_test(NAME e2e_commandline COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/commandline.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_commandline PROPERTIES TIMEOUT 60)

# Where the real program keeps its files: a read-only install directory
# (per-user station) and a symlink in a station directory.
add_test(NAME e2e_station_layouts
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/station_layouts.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_station_layouts PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
skimbrel_skip_under_emulation(e2e_station_layouts
    "qemu-user passes the resolved path of the program as AT_EXECFN, so a program started through a symlink cannot see the station directory that holds the link")
