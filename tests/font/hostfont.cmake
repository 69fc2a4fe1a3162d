skimbrel_add_test(tst_hostfont GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostfont.cpp
                  LIBS skimbrel_monitor)
add_dependencies(tst_hostfont tolvane_fon)
target_compile_definitions(tst_hostfont PRIVATE TOLVANE_FON="${TOLVANE_FON}")
