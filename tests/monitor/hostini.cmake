# The host settings probe: its table of file contents, and real files.
skimbrel_add_test(tst_hostini SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hostini.cpp
                  LIBS skimbrel_monitor)
