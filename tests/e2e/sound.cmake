# skimbrel --bell and --speak heard through a PulseAudio of the test's own,
# under Xvfb and on headless sway; and with no sound server at all, on both.
foreach(mode x11 wayland fallback speak noserver noserver-x11)
    add_test(NAME e2e_sound_${mode}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/sound.sh ${CMAKE_BINARY_DIR} ${mode})
    set_tests_properties(e2e_sound_${mode} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
endforeach()
