skimbrel_add_test(tst_atomicfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_atomicfile.cpp
                  LIBS skimbrel_platform)
