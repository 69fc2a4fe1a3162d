skimbrel_add_test(tst_frmfont GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmfont.cpp
                  LIBS skimbrel_monitor)
add_dependencies(tst_frmfont tolvane_fon)
target_compile_definitions(tst_frmfont PRIVATE TOLVANE_FON="${TOLVANE_FON}")
skimbrel_add_test(tst_fontsizerestarts GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fontsizerestarts.cpp
                  LIBS skimbrel_monitor)
add_dependencies(tst_fontsizerestarts tolvane_fon)
target_compile_definitions(tst_fontsizerestarts PRIVATE TOLVANE_FON="${TOLVANE_FON}")
