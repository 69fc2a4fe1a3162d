skimbrel_add_test(tst_settingscore SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingscore.cpp
                  LIBS skimbrel_monitor_core)
skimbrel_add_test(tst_settingsfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingsfile.cpp
                  LIBS skimbrel_monitor GUI)
# The views on the real host font, as the program has them after startup.
foreach(t tst_settingsfile)
    add_dependencies(${t} tolvane_fon)
    target_compile_definitions(${t} PRIVATE TOLVANE_FON="${TOLVANE_FON}")
endforeach()
