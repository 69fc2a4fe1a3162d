# The APRS-IS source of packet-host: TNC2 lines, the login, and the client.
set(APRSIS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/aprsissource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/aprsissource.h
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/tnc2line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/tnc2line.h)
add_library(packethost_aprsis STATIC ${APRSIS_SOURCES})
target_include_directories(packethost_aprsis PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_aprsis PUBLIC packethost_core Qt6::Core Qt6::Network)
