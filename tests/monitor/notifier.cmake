skimbrel_add_test(tst_notifier BUS GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_notifier.cpp
                  LIBS skimbrel_monitor)
add_dependencies(tst_notifier tolvane_fon)
target_compile_definitions(tst_notifier PRIVATE TOLVANE_FON="${TOLVANE_FON}")
