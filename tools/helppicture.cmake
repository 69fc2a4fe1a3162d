# The help window's background picture, drawn at build time.
# The metafile writer is a library of its own: tests build their fixtures with it.
add_library(mkhelppic_wmf STATIC mkhelppic/wmfwriter.cpp mkhelppic/picture.cpp)
target_include_directories(mkhelppic_wmf PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
add_executable(mkhelppic mkhelppic/main.cpp)
target_link_libraries(mkhelppic PRIVATE mkhelppic_wmf)

set(HELP_PICTURE_WMF ${CMAKE_BINARY_DIR}/generated/helppicture.wmf CACHE INTERNAL
    "The generated help picture, a placeable metafile")
set(HELP_PICTURE_CPP ${CMAKE_BINARY_DIR}/generated/helppicture_data.cpp CACHE INTERNAL
    "The generated help picture as a C++ byte array")
add_custom_command(
    OUTPUT ${HELP_PICTURE_WMF} ${HELP_PICTURE_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${SKIMBREL_RUN_mkhelppic} ${HELP_PICTURE_WMF} ${HELP_PICTURE_CPP}
    DEPENDS ${SKIMBREL_RUN_mkhelppic}
    COMMENT "Drawing the help picture")
add_custom_target(helppicture DEPENDS ${HELP_PICTURE_WMF} ${HELP_PICTURE_CPP})
