# The page's saver mode in Chromium, driven by selenium on a private Xvfb:
# its pictures against the page's own, its rests counted in stepped frames
# at 60, 120 and 144 frames a second, keys, clicks and a touch, its look, and
# the speeds it refuses.
add_test(NAME saver_page_test COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/saver_page_test.py ${TARNEL_PAGE})
set_tests_properties(saver_page_test PROPERTIES LABELS web TIMEOUT 600 COST 150 SKIP_REGULAR_EXPRESSION "no X server: ")
# The same in Firefox ESR, driven from outside: the page's frames stepped by
# keys it does not have, through XTest, its pictures taken by import.
add_test(NAME saver_firefox_test COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/saver_firefox_test.py)
set_tests_properties(saver_firefox_test PROPERTIES LABELS web TIMEOUT 300 ENVIRONMENT
                     "TARNEL_PAGE=${TARNEL_PAGE};TARNEL_WEB_BROWSER=${TARNEL_WEB_BROWSER}")
