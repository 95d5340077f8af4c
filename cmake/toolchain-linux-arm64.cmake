# Linux on arm64 (a Raspberry Pi with 64-bit Debian, say), cross-built on
# Debian: its aarch64-linux-gnu compilers and the arm64 libraries installed
# beside the machine's own (multiarch: /usr/lib/aarch64-linux-gnu, with the
# headers shared in /usr/include). The programs built run here under qemu's
# user emulation.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-linux-arm64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# CMake takes the binutils of the same prefix: the package's program is
# stripped by aarch64-linux-gnu-strip.

# find_library and find_package look in /usr/lib/aarch64-linux-gnu, not in
# the machine's own library folder, and pkg-config reads the arm64 .pc files;
# the headers in /usr/include serve both.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# CTest runs the test programs through qemu. -L /: the arm64 loader and
# libraries are those in /, from the arm64 packages (libc6:arm64 gives
# /lib/ld-linux-aarch64.so.1), whatever prefix qemu would look in first.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# The package is for arm64. Its Depends needs nothing more: dpkg-shlibdeps,
# which cpack runs, reads the program's machine from the program and finds
# its libraries, and their packages, in the arm64 folders.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
