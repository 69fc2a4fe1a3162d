# The host face drawn at the device pixel ratios desktops use.
skimbrel_add_test(tst_scaleddrawing GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scaleddrawing.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/fonbitmaps.cpp
                  LIBS skimbrel_font Freetype::Freetype)
add_dependencies(tst_scaleddrawing tolvane_fon)
target_compile_definitions(tst_scaleddrawing PRIVATE TOLVANE_FON="${TOLVANE_FON}"
                           ANSI_FON="${TOLVANE_ANSI_FON}" TOLVANE_HIDPI_FON="${TOLVANE_HIDPI_FON}")
set_property(TEST tst_scaleddrawing APPEND PROPERTY ENVIRONMENT "QT_SCALE_FACTOR=1")
foreach(scale 1.25 1.5 2)
    add_test(NAME tst_scaleddrawing_x${scale} COMMAND tst_scaleddrawing)
    set_tests_properties(tst_scaleddrawing_x${scale} PROPERTIES TIMEOUT 300 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=${scale};SKIMBREL_BUILD_DIR=${CMAKE_BINARY_DIR}")
endforeach()
skimbrel_add_test(tst_fntstrikes GUI SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fntstrikes.cpp
                  ${CMAKE_CURRENT_LIST_DIR}/fonbitmaps.cpp
                  LIBS skimbrel_platform Freetype::Freetype)
add_dependencies(tst_fntstrikes tolvane_fon)
target_compile_definitions(tst_fntstrikes PRIVATE TOLVANE_FON="${TOLVANE_FON}"
                           ANSI_FON="${TOLVANE_ANSI_FON}" TOLVANE_HIDPI_FON="${TOLVANE_HIDPI_FON}")
