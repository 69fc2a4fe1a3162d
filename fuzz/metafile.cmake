# The metafile player under damaged input.
#
# A deterministic test that CTest runs on every build, and a libFuzzer target
# built only when the compiler has -fsanitize=fuzzer (clang):
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build-fuzz --target fuzz_metafile
#   build-fuzz/fuzz/fuzz_metafile -max_total_time=60 build-fuzz/generated/helppicture.wmf
skimbrel_add_test(tst_metafile_mutations SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_metafile_mutations.cpp
                  LIBS skimbrel_platform skimbrel_resources GUI)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
check_cxx_source_compiles(
    "#include <cstddef>
     extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, std::size_t) { return 0; }"
    SKIMBREL_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
if(SKIMBREL_HAVE_LIBFUZZER)
    add_executable(fuzz_metafile ${CMAKE_CURRENT_SOURCE_DIR}/metafile_fuzzer.cpp)
    target_compile_options(fuzz_metafile PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_metafile PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_metafile PRIVATE skimbrel_platform)
endif()
