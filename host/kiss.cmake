# The KISS TNC bridge of packet-host: KISS deframing, and the TCP and
# serial-device sources.
set(KISS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdeframer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdeframer.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdevicesource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdevicesource.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisssource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisssource.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisstcpsource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisstcpsource.h)
add_library(packethost_kiss STATIC ${KISS_SOURCES})
target_include_directories(packethost_kiss PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_kiss PUBLIC packethost_common Qt6::Core Qt6::Network)
