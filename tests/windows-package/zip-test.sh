#!/bin/sh
# The zip as a Windows user unpacks it: one folder holding the program, the
# screen saver, the licence and a read-me with the keys and how to install
# the screen saver, the two texts with the line ends every
# Windows editor reads, and the program without its debug information.
# Usage: zip-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$1 source=$2 version=$3
name=tarnel-$version-win64
zip=$build/$name.zip
test_name=windows-zip
# shellcheck source=tests/windows-package/check.sh
. "$(dirname "$0")/check.sh"
[ -f "$zip" ] || stop "there is no $zip (cpack makes it)"

listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
listed=${listed% }
expected="$name/LICENSE.txt $name/README.txt $name/tarnel.exe $name/tarnel.scr"
[ "$listed" = "$expected" ] || fail "the zip holds: $listed; expected: $expected"

cr=$(printf '\r')
for text in LICENSE.txt README.txt; do
    # A member that is missing has been named above.
    if ! unzip -p "$zip" "$name/$text" >"$tmp/$text" 2>/dev/null; then
        rm -f "$tmp/$text"
        continue
    fi
    lines=$(wc -l <"$tmp/$text")
    crlf=$(grep -c "$cr\$" "$tmp/$text" || true)
    if [ "$lines" -eq 0 ] || [ "$crlf" != "$lines" ]; then
        fail "$text: $crlf of its $lines lines end in CR LF"
    fi
    [ "$(tail -c 1 "$tmp/$text" | od -An -tu1 | tr -d ' ')" = 10 ] || fail "$text: the last line has no line end"
done
if [ -f "$tmp/LICENSE.txt" ]; then
    tr -d '\r' <"$tmp/LICENSE.txt" | cmp -s - "$source/LICENSE" || fail "LICENSE.txt is not the text of LICENSE"
fi
if [ -f "$tmp/README.txt" ]; then
    grep -q "^tarnel $version " "$tmp/README.txt" || fail "README.txt does not begin with tarnel $version"
    # Each key on a line of its own; the eye keys in pairs, lower case first.
    for key in s r j k 'x, X' 'y, Y' 'z, Z'; do
        grep -q "^  $key  " "$tmp/README.txt" || fail "README.txt does not list the key $key"
    done
    grep -q 'LICENSE.txt' "$tmp/README.txt" || fail "README.txt does not point to LICENSE.txt"
    grep -q 'right-click tarnel.scr and choose Install' "$tmp/README.txt" ||
        fail "README.txt does not say to right-click tarnel.scr and choose Install"
fi
for program in tarnel.exe tarnel.scr; do
    unzip -p "$zip" "$name/$program" >"$tmp/$program" 2>/dev/null || continue
    debug=$(x86_64-w64-mingw32-objdump -h "$tmp/$program" | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
    debug=${debug% }
    [ -z "$debug" ] || fail "the zip's $program keeps its debug information: $debug"
done

passed "$name.zip holds $listed"
