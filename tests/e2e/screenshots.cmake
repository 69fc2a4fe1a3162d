# scripts/screenshots under Xvfb and openbox: it must produce its pictures.
add_test(NAME e2e_screenshots
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/screenshots.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_screenshots PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
