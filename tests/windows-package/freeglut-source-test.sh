#!/bin/sh
# freeglut's source, given as a tarball instead of fetched: the release
# tarball (the one the main build fetched and checked) configures a build;
# another file stops the configure with a message that names the SHA-256
# expected and the one that came, and leaves no tarball behind; a missing
# file is named.
# Usage: freeglut-source-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$(cd "$1" && pwd -P) source=$(cd "$2" && pwd -P)
test_name=windows-freeglut-source
# shellcheck source=tests/windows-package/check.sh
. "$(dirname "$0")/check.sh"
release=$(ls "$build"/freeglut/freeglut-*.tar.gz 2>/dev/null) ||
    stop "the build tree holds no freeglut tarball in $build/freeglut"

# configure NAME TARBALL: configures a new build tree NAME with TARBALL as
# freeglut's source; its output in NAME.log.
configure() {
    cmake -S "$source" -B "$tmp/$1" --toolchain "$source/cmake/toolchain-windows-x86_64.cmake" \
        -DBUILD_TESTING=OFF -DTARNEL_FREEGLUT_TARBALL="$2" >"$tmp/$1.log" 2>&1
}

if ! configure release "$release"; then
    fail "the release tarball $release does not configure: $(tail -n 20 "$tmp/release.log")"
fi

printf 'not freeglut\n' >"$tmp/other.tar.gz"
if configure other "$tmp/other.tar.gz"; then
    fail "a tarball that is not the release configures"
else
    message=$(tr -s ' \n' '  ' <"$tmp/other.log")
    for sum in "$(sha256sum "$release" | cut -d ' ' -f 1)" "$(sha256sum "$tmp/other.tar.gz" | cut -d ' ' -f 1)"; do
        case $message in *"$sum"*) ;; *) fail "the configure's message does not name the SHA-256 $sum: $message" ;; esac
    done
    left=$(find "$tmp/other" -name '*.tar.gz*')
    [ -z "$left" ] || fail "the rejected tarball is left behind: $left"
fi

if configure missing "$tmp/missing.tar.gz"; then
    fail "a missing tarball configures"
else
    grep -q "no file $tmp/missing.tar.gz" "$tmp/missing.log" ||
        fail "the configure's message does not name the missing $tmp/missing.tar.gz: $(cat "$tmp/missing.log")"
fi

passed "the release tarball configures; another file and a missing one stop the configure, named"
