# The process-level benchmarks' parts: the traffic writer for packet-host
# --stdin, the bare link client that only counts, and the real main window
# as a link client. bench/run.sh drives them through a real packet-host.
add_executable(bench_feed ${CMAKE_CURRENT_LIST_DIR}/feed.cpp)
target_link_libraries(bench_feed PRIVATE Qt6::Core)

add_executable(bench_bareclient ${CMAKE_CURRENT_LIST_DIR}/bareclient.cpp)
target_link_libraries(bench_bareclient PRIVATE skimbrel_dde)

add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/windowclient.cpp)
target_link_libraries(bench_window PRIVATE skimbrel_monitor)
