skimbrel_add_test(tst_logwriter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_logwriter.cpp
                  LIBS skimbrel_monitor)
