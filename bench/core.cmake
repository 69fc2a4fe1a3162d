# bench_core: the filter core and the window's arrival path beside memmem,
# on Google Benchmark (Debian's libbenchmark-dev).
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(bench_core ${CMAKE_CURRENT_LIST_DIR}/bench_core.cpp)
    target_link_libraries(bench_core PRIVATE skimbrel_monitor benchmark::benchmark
                                             PkgConfig::PCRE2)
    add_dependencies(bench_core tolvane_fon)
    target_compile_definitions(bench_core PRIVATE TOLVANE_FON="${TOLVANE_FON}")
else()
    message(STATUS "libbenchmark-dev not found: bench_core is not built")
endif()
