# The host's bitmap font file, tolvane.fon, rasterised from DejaVu Sans Mono
# at build time; no generated binary is kept in the repository.
find_file(DEJAVU_SANS_MONO DejaVuSansMono.ttf
          PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF
          REQUIRED DOC "glyph source of tolvane.fon (Debian: fonts-dejavu-core)")

add_executable(mkfon mkfon/main.cpp mkfon/fnt.cpp mkfon/ne.cpp mkfon/raster.cpp)
set_target_properties(mkfon PROPERTIES AUTOMOC OFF)
target_link_libraries(mkfon PRIVATE Freetype::Freetype)

set(TOLVANE_FON ${CMAKE_CURRENT_BINARY_DIR}/tolvane.fon)
# The same strikes with the ANSI charset of an ordinary host's font file, under
# a face of their own: a test fixture only, never installed.
set(TOLVANE_ANSI_FON ${CMAKE_CURRENT_BINARY_DIR}/ansi-host.fon)
set(TOLVANE_ANSI_ARGS --face ANSIHOST --charset 0)
add_custom_command(OUTPUT ${TOLVANE_FON}
                   COMMAND ${SKIMBREL_RUN_mkfon} ${DEJAVU_SANS_MONO} ${TOLVANE_FON}
                   DEPENDS ${SKIMBREL_RUN_mkfon} ${DEJAVU_SANS_MONO}
                   COMMENT "Rasterising tolvane.fon")
add_custom_command(OUTPUT ${TOLVANE_ANSI_FON}
                   COMMAND ${SKIMBREL_RUN_mkfon} ${TOLVANE_ANSI_ARGS} ${DEJAVU_SANS_MONO} ${TOLVANE_ANSI_FON}
                   DEPENDS ${SKIMBREL_RUN_mkfon} ${DEJAVU_SANS_MONO}
                   COMMENT "Rasterising the ANSI-charset test font")
# Skimbrel's own companion of tolvane.fon: the same six strikes and, for
# screens scaled by 1.25, 1.5 and 2, strikes of the scaled cells. Only the
# views read it, to draw the host face crisply there.
set(TOLVANE_HIDPI_FON ${CMAKE_CURRENT_BINARY_DIR}/tolvane-hidpi.fon)
set(TOLVANE_HIDPI_ARGS --scales 1.25,1.5,2)
add_custom_command(OUTPUT ${TOLVANE_HIDPI_FON}
                   COMMAND ${SKIMBREL_RUN_mkfon} ${TOLVANE_HIDPI_ARGS} ${DEJAVU_SANS_MONO} ${TOLVANE_HIDPI_FON}
                   DEPENDS ${SKIMBREL_RUN_mkfon} ${DEJAVU_SANS_MONO}
                   COMMENT "Rasterising tolvane-hidpi.fon")
add_custom_target(tolvane_fon ALL DEPENDS ${TOLVANE_FON} ${TOLVANE_ANSI_FON} ${TOLVANE_HIDPI_FON})

# For the tests and the other parts that ship the host's files.
set(TOLVANE_FON ${TOLVANE_FON} CACHE INTERNAL "generated host font file")
set(TOLVANE_ANSI_FON ${TOLVANE_ANSI_FON} CACHE INTERNAL "ANSI-charset test font file")
set(TOLVANE_HIDPI_FON ${TOLVANE_HIDPI_FON} CACHE INTERNAL "high-resolution companion font file")
set(TOLVANE_ANSI_ARGS "${TOLVANE_ANSI_ARGS}" CACHE INTERNAL "mkfon options of the ANSI test font")
set(TOLVANE_HIDPI_ARGS "${TOLVANE_HIDPI_ARGS}" CACHE INTERNAL "mkfon options of the companion")

install(FILES ${TOLVANE_FON} ${TOLVANE_HIDPI_FON} DESTINATION ${SKIMBREL_DATA_DIR})
