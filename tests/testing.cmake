# skimbrel_add_test(NAME SOURCES ... LIBS ... [BUS] [GUI])
#   BUS: runs under a private session bus (dbus-run-session), so a bare ctest works.
#   GUI: Qt's offscreen platform.
# Every test bus is SKIMBREL_TEST_BUS: one that starts no service on its own,
# whatever the machine has installed. XDG_CONFIG_HOME points at an empty
# folder, so that an operator's own packet-host.conf never reaches a test.
set(SKIMBREL_TEST_BUS dbus-run-session --config-file=${CMAKE_CURRENT_LIST_DIR}/testbus.conf --)
set(SKIMBREL_TEST_CONFIG_HOME ${CMAKE_BINARY_DIR}/tests/no-config)
function(skimbrel_add_test name)
    cmake_parse_arguments(T "BUS;GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    if(T_BUS)
        add_test(NAME ${name} COMMAND ${SKIMBREL_TEST_BUS} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set(env "SKIMBREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};SKIMBREL_BUILD_DIR=${CMAKE_BINARY_DIR};XDG_CONFIG_HOME=${SKIMBREL_TEST_CONFIG_HOME}")
    if(T_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# skimbrel_skip_under_emulation(NAME REASON): a test that cannot run under the
# emulator of a cross build is disabled there; scripts/test-cross prints REASON.
function(skimbrel_skip_under_emulation name reason)
    if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        set_tests_properties(${name} PROPERTIES DISABLED TRUE)
        set_property(GLOBAL APPEND PROPERTY SKIMBREL_EMULATION_SKIPS "${name}: ${reason}")
    endif()
endfunction()
