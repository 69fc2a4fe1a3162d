# Cross build for 64-bit ARM (Debian arm64, Raspberry Pi OS) on an amd64
# Debian 12 with multiarch packages (scripts/setup.sh --cross arm64 installs
# them):
#   cmake -S . -B build-arm64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake
# Qt's moc and rcc and our own generators run as native programs; tests run
# under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: the arm64 libraries sit beside the native ones under /usr.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Debian 12 has no aarch64-linux-gnu-pkg-config: point the native one at the
# arm64 .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
# Qt's host tools: the native moc, rcc and uic.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# ctest prefixes it to every test whose command is a built program.
find_program(QEMU_AARCH64 qemu-aarch64 DOC "runs arm64 tests on this machine (Debian: qemu-user)")
if(QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64})
endif()
