skimbrel_add_test(tst_spokenhit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_spokenhit.cpp
                  LIBS skimbrel_monitor_core)
