skimbrel_add_test(tst_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_commands.cpp
                  LIBS skimbrel_monitor GUI)
add_dependencies(tst_commands tolvane_fon)
target_compile_definitions(tst_commands PRIVATE TOLVANE_FON="${TOLVANE_FON}")
