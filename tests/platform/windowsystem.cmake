skimbrel_add_test(tst_windowsystem SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowsystem.cpp
                  LIBS skimbrel_platform)
