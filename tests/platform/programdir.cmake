skimbrel_add_test(tst_programdir SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_programdir.cpp
                  LIBS skimbrel_platform)
