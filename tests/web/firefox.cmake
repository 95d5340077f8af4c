# The page in Firefox ESR, keyed through XTest and pictured from outside, as
# Debian has no driver for it; held against the Linux program's pictures.
add_test(NAME firefox_test COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/firefox_test.py)
set_tests_properties(
  firefox_test
  PROPERTIES LABELS web TIMEOUT 300
             ENVIRONMENT
             "TARNEL_PAGE=${TARNEL_PAGE};TARNEL_WEB_BROWSER=${TARNEL_WEB_BROWSER};TARNEL_HOST_PROGRAM=${TARNEL_HOST_PROGRAM}")
