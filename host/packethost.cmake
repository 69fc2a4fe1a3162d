# packet-host's library: every .cpp in host/packethost/ except main.cpp.
file(GLOB PACKETHOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packethost/*.cpp)
list(FILTER PACKETHOST_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(packethost_core STATIC ${PACKETHOST_SOURCES}
            ${CMAKE_CURRENT_SOURCE_DIR}/packethost/monitorsource.h)
target_include_directories(packethost_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(packethost_core PUBLIC Qt6::Core Qt6::Network skimbrel_platform)
# The KISS sources (host/kiss.cmake) are built on MonitorSource from here.
target_link_libraries(packethost_core PUBLIC packethost_kiss)
# So are the AGW and APRS-IS sources (host/agw.cmake, host/aprsis.cmake).
target_link_libraries(packethost_core PUBLIC packethost_agw packethost_aprsis)
# The version, for --version and the APRS-IS login line.
target_compile_definitions(packethost_core PUBLIC SKIMBREL_VERSION="${PROJECT_VERSION}")

# The program, and the host's sample settings file, in the station directory.
add_executable(packet-host ${CMAKE_CURRENT_SOURCE_DIR}/packethost/main.cpp)
target_link_libraries(packet-host PRIVATE packethost_core)
install(TARGETS packet-host RUNTIME DESTINATION ${SKIMBREL_BIN_DIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packet.ini DESTINATION ${SKIMBREL_DATA_DIR})
