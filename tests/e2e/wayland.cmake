# skimbrel on headless Wayland compositors, with Qt's Wayland plugin.
foreach(compositor sway weston)
    add_test(NAME e2e_wayland_${compositor}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wayland.sh ${CMAKE_BINARY_DIR} ${compositor})
    set_tests_properties(e2e_wayland_${compositor} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
endforeach()
