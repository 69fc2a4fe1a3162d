# The benchmark command in its quick mode, as a test: it must run through
# and print its table. No figure is judged here.
if(TARGET bench_core)
    add_test(NAME bench_quick
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run.sh --quick --no-build --build-dir
                     ${CMAKE_BINARY_DIR})
    set_tests_properties(bench_quick PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        PASS_REGULAR_EXPRESSION "Measure +Figure.*\\(quick run, [0-9]+ s\\)"
        TIMEOUT 300)
endif()
