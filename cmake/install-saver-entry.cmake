# Run by the install: writes the screen saver's desktop entry with the
# program's whole path under the prefix of this install, and installs it.
# The entry is written first into a folder of the build tree of its own for
# this prefix and DESTDIR, so that installs side by side do not share it.
set(saver ${TARNEL_SAVER_DIR}/tarnel-saver)
if(NOT IS_ABSOLUTE ${saver})
  set(saver ${CMAKE_INSTALL_PREFIX}/${saver})
endif()
string(MD5 install_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(entry ${TARNEL_SAVER_ENTRY_BUILD_DIR}/${install_key}/tarnel-saver.desktop)
set(TARNEL_SAVER ${saver})
configure_file(${TARNEL_SAVER_ENTRY_TEMPLATE} ${entry} @ONLY)
set(entry_dir ${TARNEL_SAVER_ENTRY_DIR})
if(NOT IS_ABSOLUTE ${entry_dir})
  set(entry_dir ${CMAKE_INSTALL_PREFIX}/${entry_dir})
endif()
file(INSTALL DESTINATION ${entry_dir} TYPE FILE FILES ${entry})
file(REMOVE_RECURSE ${TARNEL_SAVER_ENTRY_BUILD_DIR}/${install_key})
