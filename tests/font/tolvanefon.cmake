# The generated host font file, read back with FreeType, and drawn by a view.
skimbrel_add_test(tst_tolvanefon SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tolvanefon.cpp
                  LIBS Freetype::Freetype Qt6::Core)
skimbrel_add_test(tst_fontdrawing GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fontdrawing.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/fonbitmaps.cpp
                  LIBS skimbrel_font Freetype::Freetype)
foreach(t tst_tolvanefon tst_fontdrawing)
    add_dependencies(${t} tolvane_fon)
    target_compile_definitions(${t} PRIVATE TOLVANE_FON="${TOLVANE_FON}"
                                            ANSI_FON="${TOLVANE_ANSI_FON}")
endforeach()
