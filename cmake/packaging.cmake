# The Debian package: `cpack -G DEB` in the build tree (`make package`)
# writes tarnel_<version>_<arch>.deb there. The same commit gives the same
# bytes, wherever it is built and whenever.
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian wants the synopsis without a leading article.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tower of Hanoi puzzle, solved and animated in 3-D")
# Lines break by hand: dpkg shows the long description as it stands.
set(CPACK_PACKAGE_DESCRIPTION
    "Three grey cones and six coloured rings in one window: press s and tarnel
solves the puzzle by the iterative rule and flies every ring up, across and
down, 63 moves, until the stack stands on the right-hand cone. The keyboard
moves the eye and sets the speed.

tarnel-saver shows the same solve, again and again, as a screen saver for
xscreensaver and the screen savers of MATE and Xfce.")
tarnel_maintainer(CPACK_PACKAGE_CONTACT)
if(CPACK_PACKAGE_CONTACT STREQUAL TARNEL_DEFAULT_MAINTAINER)
  if(DEFINED ENV{DEBFULLNAME} OR DEFINED ENV{DEBEMAIL})
    message(WARNING "The package's maintainer needs both a name (DEBFULLNAME) and an address "
                    "(DEBEMAIL); without them it is ${TARNEL_DEFAULT_MAINTAINER}")
  else()
    message(STATUS "Package maintainer: ${CPACK_PACKAGE_CONTACT} (set DEBFULLNAME and DEBEMAIL to name yourself)")
  endif()
else()
  message(STATUS "Package maintainer: ${CPACK_PACKAGE_CONTACT}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debug information of a RelWithDebInfo build stays out of the package.
set(CPACK_STRIP_FILES ON)
if(NOT CMAKE_STRIP)
  message(FATAL_ERROR "strip not found: it takes the debug information out of the package")
endif()
set(CPACK_TARNEL_STRIP ${CMAKE_STRIP})
# Debian hardens the programs it ships by binding every symbol at start-up,
# before the relocations are made read-only, and by checking the lengths
# that the C library's string and printing functions write, where the
# compiler knows them (which takes an optimised build; under the sanitizers,
# AddressSanitizer checks them itself).
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  foreach(program tarnel tarnel-saver)
    target_link_options(${program} PRIVATE LINKER:-z,now)
    if(NOT TARNEL_SANITIZE)
      target_compile_definitions(${program} PRIVATE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
  endforeach()
endif()
# Read by cpack before it packs: the time the package's archives and files
# carry.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package-time.cmake)
set(CPACK_TARNEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# Between the install into the staging tree and the packing: the program to
# /usr/games, then every directory 0755.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-program.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/package-directories.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The screen saver wants a saver to run it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)

include(CPack)
