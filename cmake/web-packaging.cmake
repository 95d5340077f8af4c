# The web page, in build-web/:
# - tarnel.html, one file that holds the program and plays from a file
#   manager or an e-mail, offline;
# - tarnel-<version>-web/, the page, its script and its WebAssembly, for a
#   web server, with the licence; and tarnel-<version>-web.zip of it.
# The program's script defines createTarnel, which the page calls once it
# knows that the browser can draw, and runs only in a browser.
target_link_options(tarnel PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createTarnel -sENVIRONMENT=web)

set(TARNEL_WEB_FOLDER tarnel-${PROJECT_VERSION}-web)
set(page_script ${PROJECT_SOURCE_DIR}/cmake/web-page.cmake)
set(page_outputs ${PROJECT_BINARY_DIR}/tarnel.html ${PROJECT_BINARY_DIR}/${TARNEL_WEB_FOLDER}.zip)
add_custom_command(
  OUTPUT ${page_outputs}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBINARY_DIR=${PROJECT_BINARY_DIR}
          -DPROGRAM=$<TARGET_FILE:tarnel> -DFOLDER=${TARNEL_WEB_FOLDER} -P ${page_script}
  DEPENDS tarnel ${PROJECT_SOURCE_DIR}/web/tarnel.html.in ${page_script} ${TARNEL_LICENSE}
  COMMENT "Writing the web page and its zip")
add_custom_target(web_page ALL DEPENDS ${page_outputs})
