# The web page, built with Debian's Emscripten (package emscripten) through
# its own toolchain file: the program compiles to WebAssembly and JavaScript,
# and the tests run under node.
#   cmake -S . -B build-web --toolchain cmake/toolchain-web.cmake
set(TARNEL_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where Emscripten is installed")
include(${TARNEL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian 12's Emscripten runs its JavaScript tools with node and finds their
# modules (acorn) only through NODE_PATH; Debian 13's finds them either way.
# The linker is the step that runs them.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# CTest runs the test programs with node, with flags of the project's own:
# those that Debian 12's toolchain gives node are ones that node 20 rejects.
# Debian 12's Emscripten loads a program's WebAssembly with fetch wherever
# there is one, and node 20's cannot read a file; without it, it reads the
# file itself.
find_program(TARNEL_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNEL_NODE} --no-experimental-fetch CACHE STRING "Runs the test programs" FORCE)
