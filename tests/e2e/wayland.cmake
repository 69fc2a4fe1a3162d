# skimbrel on headless Wayland compositors, with Qt's Wayland plugin.
foreach(compositor sway weston)
    add_test(NAME e2e_wayland_${compositor}
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wayland.sh ${CMAKE_BINARY_DIR} ${compositor})
    set_tests_properties(e2e_wayland_${compositor} PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
endforeach()
# On X11: WM_CLASS against the desktop entry, and a window saved off the
# screen brought onto it.
add_test(NAME e2e_window_x11
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/window_x11.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_window_x11 PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
# No window system that can start: one line and status 1.
add_test(NAME e2e_windowsystem COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/windowsystem.sh ${CMAKE_BINARY_DIR})
set_tests_properties(e2e_windowsystem PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
