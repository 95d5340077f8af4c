# The page's own tests in Chromium, driven by selenium on a private Xvfb:
# both ways of serving it against the native program's first picture, its
# requests and console, its messages when something fails, its keys without
# a click, filling the window, and one tick per displayed frame.
add_test(NAME page_test COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/page_test.py ${TARNEL_PAGE}
                                ${PROJECT_BINARY_DIR}/${TARNEL_WEB_FOLDER} ${TARNEL_HOST_PROGRAM})
# It took 224 s once on a busy machine of two cores, where it is the longest
# of its run: COST, about those seconds, has CTest start it first.
set_tests_properties(page_test PROPERTIES LABELS web TIMEOUT 600 COST 220 SKIP_REGULAR_EXPRESSION "no X server: ")
