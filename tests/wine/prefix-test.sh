#!/bin/sh
# The tests of a group share the Wine prefix TARNEL_WINEPREFIX, which is left
# behind for a look only when one of them fails.
# Usage: prefix-test.sh run NAME COMMAND...
#        prefix-test.sh tidy
# run: runs a test's command, and returns its status. A mark in the prefix,
#   named after the test, stands while it runs and stays if it fails or is
#   stopped.
# tidy, once the group is done: removes the prefix when no test has left its
#   mark, and otherwise keeps it and names the tests that did.
set -eu
prefix=${TARNEL_WINEPREFIX:?}
case ${1-} in
run)
    [ $# -ge 3 ] || { echo "usage: prefix-test.sh run NAME COMMAND..." >&2; exit 2; }
    mark=$prefix/.unfinished-$2
    shift 2
    : >"$mark"
    "$@" || exit
    rm -f "$mark"
    ;;
tidy)
    left=""
    for mark in "$prefix"/.unfinished-*; do
        [ -e "$mark" ] && left="$left ${mark##*/.unfinished-}"
    done
    if [ -n "$left" ]; then
        echo "prefix-test.sh: kept $prefix for a look, as these did not pass:$left"
    else
        WINEPREFIX=$prefix wineserver --kill 2>/dev/null || true
        rm -rf "$prefix" "$prefix.lock" "$prefix.log"
    fi
    ;;
*) echo "usage: prefix-test.sh run NAME COMMAND... | prefix-test.sh tidy" >&2; exit 2 ;;
esac
