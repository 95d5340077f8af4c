# Cross-builds tarnel for 64-bit Windows with Debian's MinGW-w64 compilers:
#   cmake -S . -B build-windows --toolchain cmake/toolchain-windows-x86_64.cmake
# The posix-thread compilers, since only their C++ library has std::mutex
# (GoogleTest needs it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARNEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNEL_MINGW}-windres)

# Libraries and headers come from the target's tree alone; programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TARNEL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained program: the C++, GCC and thread runtimes linked in, so
# that it needs no DLL that Windows does not have. A GUI program, so that no
# console window opens behind it. No link time stamp in the PE header, so that
# the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -mwindows -Wl,--no-insert-timestamp")

# CTest runs the cross-built test programs under Wine.
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ABSOLUTE)
