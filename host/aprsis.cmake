# The APRS-IS source of packet-host: TNC2 lines, the login, and the client.
file(GLOB APRSIS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/aprsis/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/aprsis/*.h)
add_library(packethost_aprsis STATIC ${APRSIS_SOURCES})
target_include_directories(packethost_aprsis PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_aprsis PUBLIC packethost_core Qt6::Core Qt6::Network)
