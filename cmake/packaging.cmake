# The Debian package: `cpack -G DEB` in the build tree (`make package`)
# writes tarnel_<version>_<arch>.deb there.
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
moves the eye and sets the speed.")
set(CPACK_PACKAGE_CONTACT "tarnel developers <tarnel@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The debug information of a RelWithDebInfo build stays out of the package.
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the packager's umask.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-directories.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
