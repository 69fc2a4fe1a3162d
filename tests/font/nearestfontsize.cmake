skimbrel_add_test(tst_nearestfontsize SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_nearestfontsize.cpp
                  LIBS skimbrel_font_core)
skimbrel_add_test(tst_fontsizechoice SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fontsizechoice.cpp
                  LIBS skimbrel_font_core)
