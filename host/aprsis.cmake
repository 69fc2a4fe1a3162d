# The APRS-IS source of packet-host: TNC2 lines, the login, and the client.
set(APRSIS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/aprsissource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/aprsissource.h
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/tnc2line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aprsis/tnc2line.h)
add_library(packethost_aprsis STATIC ${APRSIS_SOURCES})
target_include_directories(packethost_aprsis PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_aprsis PUBLIC packethost_common Qt6::Core Qt6::Network)
# The version, for the login line.
target_compile_definitions(packethost_aprsis PUBLIC SKIMBREL_VERSION="${PROJECT_VERSION}")
