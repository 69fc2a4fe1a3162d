# skimbrel --match callsign and --log under Xvfb and openbox: the right
# updates shown and logged, two copies in one log, a log on a full tmpfs.
foreach(mode callsign twocopies fulldisk)
    add_test(NAME e2e_log_${mode}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/callsign_log.sh ${CMAKE_BINARY_DIR} ${mode})
    set_tests_properties(e2e_log_${mode} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
endforeach()
