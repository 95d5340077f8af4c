#!/bin/sh
# The arm64 screen saver, run through the emulator, refuses a command line it
# cannot take before it looks for a display: for each case, a non-zero
# status, nothing on standard output, and one line on standard error that
# names the program and the word it refuses.
# Usage: saver-refusals-test.sh COMMAND...
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

fail() {
    echo "saver-refusals: $*" >&2
    exit 1
}

# The arguments, and a word the line must hold.
while IFS='|' read -r arguments word; do
    status=0
    # shellcheck disable=SC2086
    env -u DISPLAY -u XSCREENSAVER_WINDOW "$@" $arguments >"$tmp/out" 2>"$tmp/err" || status=$?
    [ "$status" -ne 0 ] || fail "'$arguments' was taken: status 0"
    [ ! -s "$tmp/out" ] || fail "'$arguments' printed on standard output: $(cat "$tmp/out")"
    [ "$(wc -l <"$tmp/err")" = 1 ] || fail "'$arguments' gave not one line on standard error: $(cat "$tmp/err")"
    grep -q "^tarnel-saver: .*$word" "$tmp/err" ||
        fail "'$arguments' gave a line that does not name tarnel-saver and '$word': $(cat "$tmp/err")"
done <<EOF_CASES
-speed 99|99
--speed 0.4|0.4
-speed|-speed
-window|-window
EOF_CASES
echo "saver-refusals: the saver refuses a speed out of its range, a missing value and an unknown option, each in one line"
