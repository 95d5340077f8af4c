#!/bin/sh
# Builds the Windows program and its packages twice as a user would, with
# `make windows` in two fresh clones of the last commit: in folders of other
# names and depths, one after the other, the second under another umask, time
# zone and locale. tarnel.exe, tarnel.scr, the zip and the installer must be
# the same bytes; when they are not, the test names the file, and where in it
# they differ: the section of the program, the member of the zip. The clones
# build no tests. Outside a git work tree there is nothing to clone, and the
# test is skipped.
# Usage: reproducible-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
source=$(cd "$2" && pwd -P) version=$3
here=$(cd "$(dirname "$0")" && pwd -P)
test_name=windows-reproducible
# shellcheck source=tests/two-clones.sh
. "$here/../two-clones.sh"
# shellcheck source=tests/windows-package/pe.sh
. "$here/pe.sh"
name=tarnel-$version-win64

build_twice windows WINDOWS_CMAKE_FLAGS=-DBUILD_TESTING=OFF

# first_difference A B: the offset of the first byte in which A and B differ.
first_difference() {
    cmp "$1" "$2" | sed -n 's/.* byte \([0-9]*\),.*/\1/p' | awk '{ print $1 - 1 }'
}

differs=""
for file in tarnel.exe tarnel.scr "$name.zip" "$name-setup.exe"; do
    a=$first/build-windows/$file b=$second/build-windows/$file
    for made in "$a" "$b"; do
        [ -f "$made" ] || fail "make windows made no $made"
    done
    cmp -s "$a" "$b" && continue
    at=$(first_difference "$a" "$b")
    case $file in
    *.zip)
        mkdir -p "$tmp/a" "$tmp/b"
        unzip -q -o "$a" -d "$tmp/a" && unzip -q -o "$b" -d "$tmp/b"
        members=$(cd "$tmp/a" && for member in $(unzip -Z1 "$a"); do
            cmp -s "$tmp/a/$member" "$tmp/b/$member" || printf '%s ' "$member"
        done)
        if [ -n "$members" ]; then
            where="the members $members"
        else
            # The same contents: the entries' times, names or modes differ.
            unzip -Zv "$a" | grep -v '^Archive: ' >"$tmp/a.list"
            unzip -Zv "$b" | grep -v '^Archive: ' >"$tmp/b.list"
            where="the entries: $(diff "$tmp/a.list" "$tmp/b.list" | sed -n 's/^[<>] *//p' | head -n 6 | tr '\n' ';')"
        fi ;;
    *.exe | *.scr) where="byte $at, in $(pe_section "$a" "$at")" ;;
    esac
    echo "windows-reproducible: $file differs between the clones: $where" >&2
    differs="$differs $file"
done
[ -z "$differs" ] || fail "two builds of $commit differ in:$differs ($first, $second)"
for file in tarnel.exe tarnel.scr "$name.zip" "$name-setup.exe"; do
    echo "windows-reproducible: two clones of $commit give the same $file, sha256 $(sha256sum "$first/build-windows/$file" | cut -d ' ' -f 1)"
done
