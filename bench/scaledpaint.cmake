# bench_scaledpaint: a view's repaint with the host face's device glyphs
# against Qt's own drawing.
add_executable(bench_scaledpaint ${CMAKE_CURRENT_LIST_DIR}/bench_scaledpaint.cpp)
target_link_libraries(bench_scaledpaint PRIVATE skimbrel_font Qt6::Test)
add_dependencies(bench_scaledpaint tolvane_fon)
target_compile_definitions(bench_scaledpaint PRIVATE TOLVANE_FON="${TOLVANE_FON}"
                           TOLVANE_HIDPI_FON="${TOLVANE_HIDPI_FON}")
