skimbrel_add_test(tst_textbox GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textbox.cpp
                  LIBS skimbrel_platform)
