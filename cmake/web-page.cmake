# Writes the web page from web/tarnel.html.in and the linked program (its
# script PROGRAM and the WebAssembly beside it): the single tarnel.html, and
# the folder FOLDER with its zip, in BINARY_DIR. Run by cmake -P.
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
file(WRITE ${BINARY_DIR}/tarnel.html "${page}")

# The folder for a web server: the page loads the script beside it, and the
# script the WebAssembly beside itself.
set(folder ${BINARY_DIR}/${FOLDER})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
string(REPLACE "@TARNEL_PROGRAM@"
               "<script src=\"tarnel.js\" onload=\"tarnelPage.start()\" onerror=\"tarnelPage.start()\"></script>"
               page "${template}")
file(WRITE ${folder}/tarnel.html "${page}")
file(COPY ${PROGRAM} ${wasm} DESTINATION ${folder})
file(COPY ${SOURCE_DIR}/LICENSE DESTINATION ${folder})

# The zip's files carry the time of the last commit, in a fixed order, so
# that one commit gives the same zip; a zip holds local times, so the
# local time is UTC.
set(CPACK_TARNEL_SOURCE_DIR ${SOURCE_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/package-time.cmake)
string(TIMESTAMP time "%Y-%m-%d %H:%M:%S UTC" UTC)
set(members ${FOLDER}/LICENSE ${FOLDER}/tarnel.html ${FOLDER}/tarnel.js ${FOLDER}/tarnel.wasm)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${CMAKE_COMMAND} -E tar cf ${BINARY_DIR}/${FOLDER}.zip
                        --format=zip "--mtime=${time}" ${members}
                WORKING_DIRECTORY ${BINARY_DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${FOLDER}.zip")
endif()
