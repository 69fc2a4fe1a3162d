# The AGW TNC source of packet-host: AGW frames, their meaning, and the
# TCP client. Raw frames go through the shared AX.25 decoder.
set(AGW_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/agw/agwframe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agw/agwframe.h
    ${CMAKE_CURRENT_LIST_DIR}/agw/agwmonitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agw/agwmonitor.h
    ${CMAKE_CURRENT_LIST_DIR}/agw/agwsource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/agw/agwsource.h)
add_library(packethost_agw STATIC ${AGW_SOURCES})
target_include_directories(packethost_agw PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_agw PUBLIC packethost_common Qt6::Core Qt6::Network)
