# The served folder as an installed web app, in Chromium driven by selenium
# on a private Xvfb, at a server's root and under a path: its manifest and
# icons, the service worker's cache, the page offline, an update to a second
# build that the test writes with the page's script, with the HTTP cache off
# and behind one that keeps every file an hour, a failed install, the app's
# window on a desktop and a phone, the canvas's accessible name, and the
# single file, which is no app; and offline in Firefox ESR.
add_test(NAME app_test COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/app_test.py ${TARNEL_PAGE}
                               ${PROJECT_BINARY_DIR}/${TARNEL_WEB_FOLDER} ${TARNEL_HOST_PROGRAM}
                               ${TARNEL_PAGE_SCRIPT} ${TARNEL_PAGE_BUILD})
set_tests_properties(app_test PROPERTIES LABELS web TIMEOUT 600 SKIP_REGULAR_EXPRESSION "no X server: "
                                         ENVIRONMENT "TARNEL_WEB_BROWSER=${TARNEL_WEB_BROWSER}")
