skimbrel_add_test(tst_sound GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sound.cpp
                  LIBS skimbrel_sound Qt6::Widgets)
