# In a cross build: the generators built for the target, run under the
# emulator, must write the very bytes that the native generators wrote for
# the build (the host fonts, the help picture, the 32 x 32 icon).
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
    string(REPLACE ";" " " ansi_args "${TOLVANE_ANSI_ARGS}")
    string(REPLACE ";" " " hidpi_args "${TOLVANE_HIDPI_ARGS}")
    add_test(NAME generated_data_identical
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/generated_identical.sh
                     "${emulator}" ${DEJAVU_SANS_MONO}
                     $<TARGET_FILE:mkfon> $<TARGET_FILE:mkhelppic> $<TARGET_FILE:mkiconpng>
                     "${ansi_args}" "${hidpi_args}"
                     ${TOLVANE_FON} ${TOLVANE_ANSI_FON} ${TOLVANE_HIDPI_FON}
                     ${HELP_PICTURE_WMF} ${HELP_PICTURE_CPP}
                     ${CMAKE_BINARY_DIR}/data/icons/32x32/skimbrel.png)
    set_tests_properties(generated_data_identical PROPERTIES TIMEOUT 300)
endif()
