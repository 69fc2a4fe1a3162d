# --highlight in the main window: offscreen, at a device pixel ratio of 1.5
# (the bitmap face's own drawing), and under Xvfb (tests/e2e/highlight_x11.sh).
skimbrel_add_test(tst_highlight GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_highlight.cpp
                  LIBS skimbrel_monitor)
add_dependencies(tst_highlight tolvane_fon)
target_compile_definitions(tst_highlight PRIVATE TOLVANE_FON="${TOLVANE_FON}")
add_test(NAME tst_highlight_x1.5 COMMAND tst_highlight)
set_tests_properties(tst_highlight_x1.5 PROPERTIES TIMEOUT 300 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1.5;SKIMBREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
add_test(NAME e2e_highlight_x11
         COMMAND sh ${PROJECT_SOURCE_DIR}/tests/e2e/highlight_x11.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_highlight_x11 PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
