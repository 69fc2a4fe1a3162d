skimbrel_add_test(tst_placement SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_placement.cpp
                  LIBS skimbrel_monitor GUI)
add_dependencies(tst_placement tolvane_fon)
target_compile_definitions(tst_placement PRIVATE TOLVANE_FON="${TOLVANE_FON}")
