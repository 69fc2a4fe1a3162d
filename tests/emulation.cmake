# A cross build's suite runs under the emulator: CMAKE_CROSSCOMPILING_EMULATOR
# runs the test programs, binfmt_misc the programs that they start. For
# scripts/test-cross: the emulator, and the tests disabled there with their
# reasons (skimbrel_skip_under_emulation).
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(SKIMBREL_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE INTERNAL
        "runs the target's programs")
    get_property(skips GLOBAL PROPERTY SKIMBREL_EMULATION_SKIPS)
    list(JOIN skips "\n" listing)
    file(WRITE ${CMAKE_BINARY_DIR}/emulation-skips.txt "${listing}\n")
endif()
