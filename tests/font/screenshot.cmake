# fontshot: pictures of the main window in the host face, for people to look
# at (scripts/screenshot-fonts runs it under Xvfb). Not a test.
add_executable(fontshot ${CMAKE_CURRENT_LIST_DIR}/fontshot.cpp)
target_link_libraries(fontshot PRIVATE skimbrel_monitor Qt6::Test)
add_dependencies(fontshot tolvane_fon)
target_compile_definitions(fontshot PRIVATE TOLVANE_FON="${TOLVANE_FON}")
