# The KISS TNC bridge of packet-host: KISS deframing, AX.25 decoding into
# monitor text, and the TCP and serial-device sources.
set(KISS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/kiss/ax25frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/ax25frame.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/hostport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/hostport.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdeframer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdeframer.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdevicesource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kissdevicesource.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisssource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisssource.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisstcpsource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/kisstcpsource.h
    ${CMAKE_CURRENT_LIST_DIR}/kiss/monitortext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kiss/monitortext.h)
add_library(packethost_kiss STATIC ${KISS_SOURCES})
target_include_directories(packethost_kiss PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(packethost_kiss PUBLIC packethost_core Qt6::Core Qt6::Network)
