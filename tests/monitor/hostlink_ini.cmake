# The host settings probe: its table of file contents, and real files.
skimbrel_add_test(tst_hostlink_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostlink_ini.cpp
                  LIBS skimbrel_monitor)
