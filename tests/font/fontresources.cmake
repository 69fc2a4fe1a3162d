skimbrel_add_test(tst_fontresources GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fontresources.cpp
                  LIBS skimbrel_platform)
add_dependencies(tst_fontresources tolvane_fon)
target_compile_definitions(tst_fontresources PRIVATE TOLVANE_FON="${TOLVANE_FON}"
                                                     ANSI_FON="${TOLVANE_ANSI_FON}")
