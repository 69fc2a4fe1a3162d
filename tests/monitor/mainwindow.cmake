skimbrel_add_test(tst_frmfilt GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmfilt.cpp
                  LIBS skimbrel_monitor)
