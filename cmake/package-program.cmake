# Run by CPack after it installs into its staging tree and before it packs
# that tree. Debian keeps games in /usr/games, so the program moves there from
# /usr/bin, and the menu entry names it by that path: it starts it whatever
# PATH the desktop session has. The program and the screen saver also lose
# the compilers' version notes, which the plain strip of the install keeps.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
if(NOT EXISTS ${usr}/bin/tarnel)
  message(FATAL_ERROR "the staging tree has no usr/bin/tarnel to move to usr/games")
endif()
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/tarnel ${usr}/games/tarnel)
file(GLOB left ${usr}/bin/*)
if(left)
  message(FATAL_ERROR "usr/bin holds more than the program: ${left}")
endif()
file(REMOVE_RECURSE ${usr}/bin)

foreach(program ${usr}/games/tarnel ${usr}/libexec/xscreensaver/tarnel-saver)
  execute_process(COMMAND ${CPACK_TARNEL_STRIP} --remove-section=.comment --remove-section=.note
                          ${program} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_TARNEL_STRIP} could not remove the notes from ${program}")
  endif()
endforeach()

set(desktop ${usr}/share/applications/tarnel.desktop)
file(READ ${desktop} entry)
string(REGEX REPLACE "\nExec=tarnel\n" "\nExec=/usr/games/tarnel\n" moved "${entry}")
if(moved STREQUAL entry)
  message(FATAL_ERROR "the menu entry has no line Exec=tarnel to point at /usr/games")
endif()
file(WRITE ${desktop} "${moved}")
