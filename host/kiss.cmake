# The KISS TNC bridge of packet-host: KISS deframing, AX.25 decoding into
# monitor text, and the TCP and serial-device sources.
file(GLOB KISS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/kiss/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/kiss/*.h)
add_library(packethost_kiss STATIC ${KISS_SOURCES})
target_include_directories(packethost_kiss PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_kiss PUBLIC packethost_core Qt6::Core Qt6::Network)
