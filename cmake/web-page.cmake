# Writes the web page from web/tarnel.html.in and the linked program (its
# script PROGRAM and the WebAssembly beside it): the single tarnel.html, and
# the folder FOLDER with its zip, in BINARY_DIR. The folder is the app of
# version VERSION too: its manifest, its icons (the PNGs in ICON_DIR, the
# home screen's of iOS among them, which the page links) and the service
# worker that keeps them. Run by cmake -P.
get_filename_component(program_dir ${PROGRAM} DIRECTORY)
get_filename_component(program_name ${PROGRAM} NAME_WE)
set(wasm ${program_dir}/${program_name}.wasm)
file(READ ${SOURCE_DIR}/web/tarnel.html.in template)
file(READ ${PROGRAM} script)
# The script goes inside a script element, which a "</script" would end.
string(FIND "${script}" "</script" end)
if(NOT end EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} holds \"</script\", which would end the page's script element")
endif()

# The single page: the WebAssembly in base64, which the page decodes and
# hands to the program, and the program's script, inline.
execute_process(COMMAND base64 -w 0 ${wasm} OUTPUT_VARIABLE wasm_base64 RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 could not read ${wasm}")
endif()
string(REPLACE "@TARNEL_PROGRAM@"
               "<script>\nvar tarnelWasm = \"${wasm_base64}\";\n</script>\n<script>\n${script}\ntarnelPage.start();\n</script>"
               page "${template}")
# It links no manifest, which a browser would fail to fetch from file://.
string(REPLACE "@TARNEL_APP@\n" "" page "${page}")
file(WRITE ${BINARY_DIR}/tarnel.html "${page}")

# The folder for a web server: the page loads the script beside it, and the
# script the WebAssembly beside itself.
set(folder ${BINARY_DIR}/${FOLDER})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
string(REPLACE "@TARNEL_PROGRAM@"
               "<script src=\"tarnel.js\" onload=\"tarnelPage.start()\" onerror=\"tarnelPage.start()\"></script>"
               page "${template}")
string(REPLACE "@TARNEL_APP@" "<link rel=\"manifest\" href=\"tarnel.webmanifest\">\n<link rel=\"apple-touch-icon\" href=\"tarnel-180.png\">" page "${page}")
file(WRITE ${folder}/tarnel.html "${page}")
file(GLOB icons ${ICON_DIR}/*.png)
file(COPY ${PROGRAM} ${wasm} ${SOURCE_DIR}/web/tarnel.webmanifest ${icons} DESTINATION ${folder})
file(COPY ${SOURCE_DIR}/LICENSE DESTINATION ${folder})

# The service worker keeps every file that the page needs, the page first,
# in a cache named by the version and the first 16 digits of the SHA-256 of
# what sha256sum prints for them in the order of their names (in the folder,
# LC_ALL=C sha256sum tarnel* | sha256sum): a new build, a new name.
set(app_files tarnel.html tarnel.js tarnel.wasm tarnel.webmanifest)
foreach(icon ${icons})
  get_filename_component(icon ${icon} NAME)
  list(APPEND app_files ${icon})
endforeach()
set(by_name ${app_files})
list(SORT by_name)
set(listing "")
foreach(file ${by_name})
  file(SHA256 ${folder}/${file} sum)
  string(APPEND listing "${sum}  ${file}\n")
endforeach()
string(SHA256 sum "${listing}")
string(SUBSTRING ${sum} 0 16 sum)
set(TARNEL_CACHE tarnel-${VERSION}-${sum})
list(JOIN app_files "\", \"" TARNEL_FILES)
set(TARNEL_FILES "\"${TARNEL_FILES}\"")
configure_file(${SOURCE_DIR}/web/service-worker.js.in ${folder}/service-worker.js @ONLY)

# The zip's files carry the time of the last commit, in a fixed order, so
# that one commit gives the same zip; a zip holds local times, so the
# local time is UTC.
set(CPACK_TARNEL_SOURCE_DIR ${SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/package-time.cmake)
string(TIMESTAMP time "%Y-%m-%d %H:%M:%S UTC" UTC)
list(TRANSFORM app_files PREPEND ${FOLDER}/ OUTPUT_VARIABLE members)
list(APPEND members ${FOLDER}/service-worker.js ${FOLDER}/LICENSE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${CMAKE_COMMAND} -E tar cf ${BINARY_DIR}/${FOLDER}.zip
                        --format=zip "--mtime=${time}" ${members}
                WORKING_DIRECTORY ${BINARY_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${FOLDER}.zip")
endif()
