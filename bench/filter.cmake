# bench_filter: arrivals of growing size through the main window's filter.
add_executable(bench_filter ${CMAKE_CURRENT_LIST_DIR}/bench_filter.cpp)
target_link_libraries(bench_filter PRIVATE skimbrel_monitor)
