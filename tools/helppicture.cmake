# The help window's background picture, drawn at build time.
add_executable(mkhelppic mkhelppic/main.cpp mkhelppic/picture.cpp mkhelppic/wmfwriter.cpp)

set(HELP_PICTURE_WMF ${CMAKE_BINARY_DIR}/generated/helppicture.wmf CACHE INTERNAL
    "The generated help picture, a placeable metafile")
set(HELP_PICTURE_CPP ${CMAKE_BINARY_DIR}/generated/helppicture_data.cpp CACHE INTERNAL
    "The generated help picture as a C++ byte array")
add_custom_command(
    OUTPUT ${HELP_PICTURE_WMF} ${HELP_PICTURE_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND mkhelppic ${HELP_PICTURE_WMF} ${HELP_PICTURE_CPP}
    DEPENDS mkhelppic
    COMMENT "Drawing the help picture")
add_custom_target(helppicture DEPENDS ${HELP_PICTURE_WMF} ${HELP_PICTURE_CPP})
