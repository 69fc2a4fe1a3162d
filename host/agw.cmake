# The AGW TNC source of packet-host: AGW frames, their meaning, and the
# TCP client. Raw frames go through the KISS bridge's AX.25 decoder.
file(GLOB AGW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/agw/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/agw/*.h)
add_library(packethost_agw STATIC ${AGW_SOURCES})
target_include_directories(packethost_agw PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_agw PUBLIC packethost_core packethost_kiss Qt6::Core Qt6::Network)
