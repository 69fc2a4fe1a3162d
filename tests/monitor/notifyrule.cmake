skimbrel_add_test(tst_notifyrule SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_notifyrule.cpp
                  LIBS skimbrel_monitor_core skimbrel_platform)
skimbrel_add_test(tst_sourcewatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sourcewatch.cpp
                  LIBS skimbrel_monitor_core)
