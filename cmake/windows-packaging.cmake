# The Windows program's icon and version resource, and its two packages:
# `cpack -G "ZIP;NSIS"` in the build tree (`make windows`) writes
# tarnel-<version>-win64.zip and the installer tarnel-<version>-win64-setup.exe
# there. The same commit gives the same bytes, wherever it is built.
set(TARNEL_VENDOR "the tarnel developers")

# The icon, drawn from the SVG at the sizes Windows asks for; the largest is
# kept as PNG inside the .ico, as Windows Vista and later read it.
find_program(RSVG_CONVERT rsvg-convert)
find_program(ICOTOOL icotool)
if(NOT RSVG_CONVERT OR NOT ICOTOOL)
  message(FATAL_ERROR "rsvg-convert (librsvg2-bin) and icotool (icoutils) make the program's icon")
endif()
set(svg ${PROJECT_SOURCE_DIR}/data/tarnel.svg)
set(icon_dir ${PROJECT_BINARY_DIR}/icon)
set(TARNEL_ICON ${icon_dir}/tarnel.ico)
set(icon_pngs "")
foreach(size 16 24 32 48 64 128 256)
  set(png ${icon_dir}/tarnel-${size}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
    DEPENDS ${svg}
    VERBATIM)
  list(APPEND icon_pngs ${png})
endforeach()
list(REMOVE_AT icon_pngs -1)
add_custom_command(
  OUTPUT ${TARNEL_ICON}
  COMMAND ${ICOTOOL} --create --output=${TARNEL_ICON} ${icon_pngs} --raw=${png}
  DEPENDS ${icon_pngs} ${png}
  COMMENT "Making the program's icon"
  VERBATIM)
add_custom_target(tarnel-icon DEPENDS ${TARNEL_ICON})

# The resources go into each program, the same manifest in both; the
# compiler reads the icon and the manifest. tarnel_resources(TARGET FILE
# ICON DESCRIPTION EXTRA): FILE is the program's file name, ICON its icon's
# resource name, EXTRA more resources.
set(TARNEL_MANIFEST ${PROJECT_BINARY_DIR}/tarnel.manifest)
configure_file(data/windows/tarnel.manifest.in ${TARNEL_MANIFEST} @ONLY)
function(tarnel_resources target TARNEL_RC_FILE TARNEL_RC_ICON TARNEL_RC_DESCRIPTION TARNEL_RC_EXTRA)
  set(resources ${PROJECT_BINARY_DIR}/${TARNEL_RC_FILE}.rc)
  configure_file(data/windows/tarnel.rc.in ${resources} @ONLY)
  target_sources(${target} PRIVATE ${resources})
  set_source_files_properties(${resources} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                                                                               "${TARNEL_ICON};${TARNEL_MANIFEST}")
  add_dependencies(${target} tarnel-icon)
endfunction()
tarnel_resources(tarnel tarnel.exe GLUT_ICON "${PROJECT_DESCRIPTION}" "")
tarnel_resources(tarnel-saver tarnel.scr 100 "tarnel's screen saver: ${PROJECT_DESCRIPTION}"
                 "STRINGTABLE { 1, \"tarnel\" }")

# Beside the program, its licence and a short read-me, with the line ends
# that every Windows editor reads.
configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(data/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_PACKAGE_NAME tarnel)
set(CPACK_PACKAGE_VENDOR ${TARNEL_VENDOR})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_FILE_NAME tarnel-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarnel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tarnel)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)
# The packages hold the program as it is linked, without its debug
# information: the linker leaves it out and writes no time into the header,
# where strip would write one.
target_link_options(tarnel PRIVATE -s)
target_link_options(tarnel-saver PRIVATE -s)

# The installer: into Program Files, a Start-menu entry, and an uninstaller
# listed among the installed programs with the program's icon. Each file it
# unpacks takes the time of the unpacking, so that the installer holds no time
# of the build. The uninstaller removes the vendor's registry key as well,
# once it has emptied it.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME tarnel)
set(CPACK_NSIS_DISPLAY_NAME tarnel)
set(CPACK_PACKAGE_EXECUTABLES tarnel tarnel)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME tarnel.exe)
set(CPACK_NSIS_MUI_ICON ${TARNEL_ICON})
set(CPACK_NSIS_MUI_UNIICON ${TARNEL_ICON})
# tarnel.scr goes into System32, and may be made the screen saver
# (data/windows/screen-saver.nsh).
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro TarnelInstallScreenSaver")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro TarnelUninstallScreenSaver")
# cpack reads the text back as CMake code: the backslash goes in twice.
set(CPACK_NSIS_DEFINES
    "SetDateSave off
!include '${PROJECT_SOURCE_DIR}/data/windows/screen-saver.nsh'
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX 'Software\\\\${TARNEL_VENDOR}'
FunctionEnd")

# Read by cpack before it packs: the time the zip's files carry, and the
# installer's name.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/windows-package-config.cmake)
set(CPACK_TARNEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})

include(CPack)
