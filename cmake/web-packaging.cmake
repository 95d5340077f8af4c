# The web page, in build-web/:
# - tarnel.html, one file that holds the program and plays from a file
#   manager or an e-mail, offline;
# - tarnel-<version>-web/, the page, its script and its WebAssembly, for a
#   web server, with the licence, and the app's manifest, icons and service
#   worker; and tarnel-<version>-web.zip of it.
# The program's script defines createTarnel, which the page calls once it
# knows that the browser can draw, and runs only in a browser.
target_link_options(tarnel PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createTarnel -sENVIRONMENT=web)

# The folder is an app too, which a browser installs from its manifest:
# its icons are drawn from the SVG, as the Windows icon is, at 192 and 512
# pixels, with the SVG's transparent background, and once more at 512 for
# the masks of phones' home screens (a circle, a rounded square...): on the
# scene's black, the picture inside the middle circle of 4/5 of the side
# that every mask keeps. There it is 320 pixels wide, 2.5 to the SVG's unit,
# its middle (59, 63.5 in the SVG) put in the icon's: then the corners of the
# box around what it draws (3..116 by 14..114) lie within 190 pixels of the
# middle, inside the circle's 204.8. And at 180 for an iPhone's or an iPad's
# home screen, the apple-touch-icon, which iOS takes as a square and rounds
# its corners itself: opaque, on the scene's black, 1.25 pixels to the SVG's
# unit, its middle in the icon's, so that that box (20..161 by 29..154) keeps
# out of the rounded corners.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (librsvg2-bin) draws the web app's icons")
endif()
set(svg ${PROJECT_SOURCE_DIR}/data/tarnel.svg)
set(TARNEL_WEB_ICONS ${PROJECT_BINARY_DIR}/web-icons)
set(icon_180 --width=160 --height=160 --page-width=180 --page-height=180 --left=16 --top=11 --background-color=black)
set(icon_192 --width=192 --height=192)
set(icon_512 --width=512 --height=512)
set(icon_maskable --width=320 --height=320 --page-width=512 --page-height=512 --left=108 --top=97
                  --background-color=black)
set(icons "")
foreach(name 180 192 512 maskable)
  set(png ${TARNEL_WEB_ICONS}/tarnel-${name}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNEL_WEB_ICONS}
    COMMAND ${RSVG_CONVERT} ${icon_${name}} --output=${png} ${svg}
    DEPENDS ${svg}
    VERBATIM)
  list(APPEND icons ${png})
endforeach()

set(TARNEL_WEB_FOLDER tarnel-${PROJECT_VERSION}-web)
set(TARNEL_PAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/web-page.cmake)
set(page_outputs ${PROJECT_BINARY_DIR}/tarnel.html ${PROJECT_BINARY_DIR}/${TARNEL_WEB_FOLDER}.zip)
# What the page's script needs besides where to write and the program: the
# test of an update writes a second build with it.
set(TARNEL_PAGE_BUILD ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DFOLDER=${TARNEL_WEB_FOLDER}
                      -DVERSION=${PROJECT_VERSION} -DICON_DIR=${TARNEL_WEB_ICONS})
add_custom_command(
  OUTPUT ${page_outputs}
  COMMAND ${TARNEL_PAGE_BUILD} -DBINARY_DIR=${PROJECT_BINARY_DIR} -DPROGRAM=$<TARGET_FILE:tarnel> -P ${TARNEL_PAGE_SCRIPT}
  DEPENDS tarnel ${TARNEL_PAGE_SCRIPT} ${TARNEL_LICENSE} ${icons}
          ${PROJECT_SOURCE_DIR}/web/tarnel.html.in ${PROJECT_SOURCE_DIR}/web/tarnel.webmanifest
          ${PROJECT_SOURCE_DIR}/web/service-worker.js.in
  COMMENT "Writing the web page, its app and its zip")
add_custom_target(web_page ALL DEPENDS ${page_outputs})
