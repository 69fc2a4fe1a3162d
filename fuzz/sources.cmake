# packet-host's network sources under damaged input: the AGW stream and the
# APRS-IS (TNC2) stream, from the seed corpora in corpus/agw and corpus/tnc2.
#
# A fixed-seed test that CTest runs on every build, and two libFuzzer
# targets built only when the compiler has -fsanitize=fuzzer (clang):
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build-fuzz --target fuzz_agw fuzz_tnc2
#   build-fuzz/fuzz/fuzz_agw -max_total_time=60 fuzz/corpus/agw
#   build-fuzz/fuzz/fuzz_tnc2 -max_total_time=60 fuzz/corpus/tnc2
# (give libFuzzer a scratch directory first to keep what it finds out of
# the seeds: build-fuzz/fuzz/fuzz_agw NEWDIR fuzz/corpus/agw)
skimbrel_add_test(tst_sources_robustness
                  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_sources_robustness.cpp
                  LIBS packethost_agw packethost_aprsis)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
check_cxx_source_compiles(
    "#include <cstddef>
     extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, std::size_t) { return 0; }"
    SKIMBREL_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
if(SKIMBREL_HAVE_LIBFUZZER)
    foreach(target agw tnc2)
        add_executable(fuzz_${target} ${CMAKE_CURRENT_SOURCE_DIR}/${target}_fuzzer.cpp)
        target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer,address,undefined)
        target_include_directories(fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR})
        target_link_libraries(fuzz_${target} PRIVATE packethost_agw packethost_aprsis)
    endforeach()
endif()
