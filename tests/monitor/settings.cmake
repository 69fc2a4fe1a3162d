skimbrel_add_test(tst_settingscore SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingscore.cpp
                  LIBS skimbrel_monitor_core)
skimbrel_add_test(tst_settingsfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingsfile.cpp
                  LIBS skimbrel_monitor GUI)
