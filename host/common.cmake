# What every packet-host source shares: the source interface, HOST:PORT,
# the reconnecting socket and its retry schedule, the line splitter, and
# AX.25 frames in the monitor form. It uses none of the sources.
set(COMMON_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/common/ax25frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/ax25frame.h
    ${CMAKE_CURRENT_LIST_DIR}/common/hostport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/hostport.h
    ${CMAKE_CURRENT_LIST_DIR}/common/linesplitter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/linesplitter.h
    ${CMAKE_CURRENT_LIST_DIR}/common/monitorsource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/monitorsource.h
    ${CMAKE_CURRENT_LIST_DIR}/common/monitortext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/monitortext.h
    ${CMAKE_CURRENT_LIST_DIR}/common/reconnectingsocket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/reconnectingsocket.h
    ${CMAKE_CURRENT_LIST_DIR}/common/retryschedule.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/retryschedule.h)
add_library(packethost_common STATIC ${COMMON_SOURCES})
target_include_directories(packethost_common PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
# The source interface sizes its updates by what one DDE Data signal carries.
target_link_libraries(packethost_common PUBLIC Qt6::Core Qt6::Network skimbrel_dde)
