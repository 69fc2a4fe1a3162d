skimbrel_add_test(tst_watchfilter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_watchfilter.cpp
                  LIBS skimbrel_monitor_core)
skimbrel_add_test(tst_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_layout.cpp
                  LIBS skimbrel_monitor_core)
skimbrel_add_test(tst_onscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_onscreen.cpp
                  LIBS skimbrel_monitor_core)
skimbrel_add_test(tst_watchmatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_watchmatch.cpp
                  LIBS skimbrel_monitor_core)
skimbrel_add_test(tst_watchscreen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_watchscreen.cpp
                  LIBS skimbrel_monitor_core)
