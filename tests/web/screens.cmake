# The page on high-density screens and by touch, in Chromium driven by
# selenium on a private Xvfb: the drawing buffer and its picture at 2 and 1.5
# device pixels a CSS pixel against the native program's window, a ratio that
# changes while the page runs, a phone's screen with its buttons, and Firefox
# at 2 device pixels a CSS pixel.
add_test(NAME screens_test COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/screens_test.py ${TARNEL_PAGE}
                                   ${TARNEL_HOST_PROGRAM} ${TARNEL_WEB_BROWSER})
# Among the longest of its run; COST, about its seconds on a busy machine of
# two cores, has CTest start it among the first.
set_tests_properties(screens_test PROPERTIES LABELS web TIMEOUT 600 COST 140 SKIP_REGULAR_EXPRESSION "no X server: ")
