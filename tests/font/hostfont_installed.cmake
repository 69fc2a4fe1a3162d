skimbrel_add_test(tst_hostfont_installed GUI
                  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostfont_installed.cpp LIBS skimbrel_monitor)
add_dependencies(tst_hostfont_installed tolvane_fon)
target_compile_definitions(tst_hostfont_installed PRIVATE TOLVANE_FON="${TOLVANE_FON}")
