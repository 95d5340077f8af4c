# The page's tests once more in WebKit: WebKitGTK's MiniBrowser, driven by
# selenium through a WebKitWebDriver of the test's own on a private Xvfb:
# the first picture against the native program's, the keys, filling the
# window, a pixel ratio of 2, the messages, saver mode, and the served
# folder's worker offline.
add_test(NAME webkit_test COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/webkit_test.py ${TARNEL_PAGE}
                                  ${PROJECT_BINARY_DIR}/${TARNEL_WEB_FOLDER} ${TARNEL_HOST_PROGRAM})
# About 90 s alone here; COST has CTest start it among the first.
set_tests_properties(webkit_test PROPERTIES LABELS web TIMEOUT 600 COST 120 SKIP_REGULAR_EXPRESSION "no X server: ")
