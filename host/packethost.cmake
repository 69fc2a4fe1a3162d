# packet-host's library: host/packethost/ but for main.cpp.
set(PACKETHOST_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/packethost/busgone.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/busgone.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/demosource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/demosource.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/demotraffic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/demotraffic.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/hostconfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/hostconfig.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/hostoptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/hostoptions.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/hoststatus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/hoststatus.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/linesources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/linesources.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/logreader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/logreader.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/optiontable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/optiontable.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/monitorhost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/monitorhost.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/monitorserver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/monitorserver.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/pacer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/pacer.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/serialranges.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/serialranges.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/recorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/recorder.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/recordform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/recordform.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/sourcefactory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/stopsignals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/stopsignals.h
    ${CMAKE_CURRENT_LIST_DIR}/packethost/timestamp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packethost/timestamp.h)
add_library(packethost_core STATIC ${PACKETHOST_SOURCES})
target_include_directories(packethost_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
# The host builds its sources from host/kiss.cmake, host/agw.cmake and
# host/aprsis.cmake; they share host/common.cmake and know nothing of it.
target_link_libraries(packethost_core PUBLIC Qt6::Core Qt6::Network skimbrel_dde skimbrel_files
                                             skimbrel_system # the status item in Windows-1252
                                             packethost_common packethost_kiss packethost_agw
                                             packethost_aprsis)
# The version, for --version and the APRS-IS login line.
target_compile_definitions(packethost_core PUBLIC SKIMBREL_VERSION="${PROJECT_VERSION}")

# The program, and the host's sample settings file, in the station directory.
add_executable(packet-host ${CMAKE_CURRENT_SOURCE_DIR}/packethost/main.cpp)
target_link_libraries(packet-host PRIVATE packethost_core)
install(TARGETS packet-host RUNTIME DESTINATION ${SKIMBREL_BIN_DIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packet.ini DESTINATION ${SKIMBREL_DATA_DIR})
