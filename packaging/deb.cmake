# The Debian package: cpack -G DEB in a build configured with the system
# layout and the /usr prefix (scripts/build-deb does both).
set(CPACK_PACKAGE_NAME skimbrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Skimbrel developers")
set(CPACK_PACKAGE_CONTACT "The Skimbrel developers <skimbrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "packet-radio monitor watch for one text")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack would ask this machine's dpkg: in a cross build, the architecture
# that the programs are built for instead.
if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
# Qt loads its platform plugin at run time, where shlibdeps cannot see it.
# The X11 one (libqxcb.so) and the offscreen one are in libqt6gui6, which the
# shared libraries already bring. The Wayland one is in qt6-wayland; without
# it a Wayland session runs the program through XWayland.
# --bell and --speak load libcanberra and libspeechd when asked (shlibdeps
# cannot see them either): the pulse backend takes the sound to PulseAudio or
# PipeWire's pulse server (without it libcanberra plays through ALSA), the
# freedesktop theme has the sound, speech-dispatcher brings libspeechd.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, dbus-user-session | dbus-x11, libcanberra-pulse, sound-theme-freedesktop, speech-dispatcher")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "direwolf")
# CPack puts the summary line in front of this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Skimbrel runs beside a packet-radio terminal program (the host), holds a
live hot link to the host's monitor text and shows only the pieces of text
that contain the one string the operator typed and set: a callsign to wait
for, a message to the operator's own call. Several copies can run side by
side, each watching its own string.
.
The package also holds packet-host, a stand-in host that serves demo
traffic, a recorded log, standard input or a real channel from a KISS TNC
such as Dire Wolf.")

set(CPACK_GENERATOR DEB)
include(CPack)
