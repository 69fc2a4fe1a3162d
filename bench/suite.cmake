# The benchmark command in its quick mode, as a test: it must run through,
# print every row of its table and lose nothing on the way. No figure is
# judged here. In a cross build it runs the target's programs under the
# emulator (binfmt_misc), so that the arm64 benchmark cannot rot; figures
# measured so are the emulator's, not the target machine's.
if(TARGET bench_core)
    add_test(NAME bench_quick
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run.sh --quick --no-build --build-dir
                     ${CMAKE_BINARY_DIR})
    if(CMAKE_CROSSCOMPILING)
        set(timeout 1200)
    else()
        set(timeout 300)
    endif()
    set_tests_properties(bench_quick PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        PASS_REGULAR_EXPRESSION "Measure +Figure.*\\(quick run, [0-9]+ s\\).*all [0-9]+ rows printed, nothing lost"
        FAIL_REGULAR_EXPRESSION "FAILED CHECKS"
        TIMEOUT ${timeout})
endif()
