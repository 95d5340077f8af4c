#!/bin/sh
# Builds the Windows program and its packages twice as a user would, with
# `make windows` in two fresh clones of the last commit: in folders of other
# names and depths, one after the other, the second under another umask, time
# zone and locale. tarnel.exe, the zip and the installer must be the same
# bytes; when they are not, the test names the file, and where in it they
# differ: the section of the program, the member of the zip. The clones
# build no tests. Outside a git work tree there is nothing to clone, and the
# test is skipped.
# Usage: reproducible-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
source=$(cd "$2" && pwd -P) version=$3
here=$(cd "$(dirname "$0")" && pwd -P)
# shellcheck source=tests/windows-package/pe.sh
. "$here/pe.sh"
name=tarnel-$version-win64

fail() {
    echo "windows-reproducible: $*" >&2
    exit 1
}

if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$source" ]; then
    echo "windows-reproducible: $source is not a git work tree of its own, so there is no commit to clone"
    exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)
git -C "$source" diff --quiet HEAD -- ||
    echo "windows-reproducible: the work tree has changes that are not committed; the clones build $commit without them"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM
first=$tmp/first/tarnel
second=$tmp/elsewhere/at/another/depth/tarnel-clone

# Clones the commit into DIR and runs make windows there, under UMASK, in the
# time zone TZ and the locale LC_ALL; the make that runs this test must not
# pass its own settings on.
build() {
    dir=$1
    mkdir -p "$(dirname "$dir")"
    (
        unset MAKEFLAGS MFLAGS MAKELEVEL
        umask "$2"
        export TZ="$3" LC_ALL="$4"
        git clone --quiet "$source" "$dir"
        git -C "$dir" checkout --quiet --detach "$commit"
        cd "$dir"
        make windows WINDOWS_CMAKE_FLAGS=-DBUILD_TESTING=OFF
    ) >"$dir.log" 2>&1 || fail "make windows failed in $dir: $(tail -n 30 "$dir.log")"
}

started=$(date +%s)
build "$first" 022 UTC0 C
while [ "$(date +%s)" -le "$started" ]; do
    sleep 1
done
build "$second" 077 XST-5:30 C.UTF-8

# first_difference A B: the offset of the first byte in which A and B differ.
first_difference() {
    cmp "$1" "$2" | sed -n 's/.* byte \([0-9]*\),.*/\1/p' | awk '{ print $1 - 1 }'
}

differs=""
for file in tarnel.exe "$name.zip" "$name-setup.exe"; do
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
        where="the members ${members:-(none: their times, names or modes)}" ;;
    *.exe) where="byte $at, in $(pe_section "$a" "$at")" ;;
    esac
    echo "windows-reproducible: $file differs between the clones: $where" >&2
    differs="$differs $file"
done
[ -z "$differs" ] || fail "two builds of $commit differ in:$differs ($first, $second)"
for file in tarnel.exe "$name.zip" "$name-setup.exe"; do
    echo "windows-reproducible: two clones of $commit give the same $file, sha256 $(sha256sum "$first/build-windows/$file" | cut -d ' ' -f 1)"
done
