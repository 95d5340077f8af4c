#!/bin/sh
# Builds the package twice as a user would, with `make package` in two fresh
# clones of the last commit: in folders of other names and depths, one after
# the other, the second under another umask, time zone and locale. The two
# .deb files must be the same bytes; when they are not, deb-diff says which
# member differs. The clones build the program and the package, no tests.
# Outside a git work tree there is nothing to clone, and the test is skipped.
# Usage: reproducible-test.sh SOURCE_DIR
set -eu
source=$(cd "$1" && pwd -P)
here=$(cd "$(dirname "$0")" && pwd -P)
test_name=reproducible
# shellcheck source=tests/two-clones.sh
. "$here/../two-clones.sh"
# The maintainer comes from the environment of the configure.
name='Pat Packager'
address=pat@packager.invalid
maintainer="$name <$address>"
export DEBFULLNAME="$name" DEBEMAIL="$address"

build_twice package CMAKE_FLAGS=-DBUILD_TESTING=OFF
first_deb=$(ls "$first"/build/tarnel_*.deb 2>/dev/null) || fail "make package made no .deb under $first/build"
second_deb=$(ls "$second"/build/tarnel_*.deb 2>/dev/null) || fail "make package made no .deb under $second/build"

[ "$(basename "$first_deb")" = "$(basename "$second_deb")" ] ||
    fail "the two builds name their packages $(basename "$first_deb") and $(basename "$second_deb")"
[ "$(dpkg-deb -f "$first_deb" Maintainer)" = "$maintainer" ] ||
    fail "with DEBFULLNAME and DEBEMAIL set, Maintainer is '$(dpkg-deb -f "$first_deb" Maintainer)', not '$maintainer'"
if ! cmp -s "$first_deb" "$second_deb"; then
    sh "$here/deb-diff.sh" "$first_deb" "$second_deb" >&2 || true
    fail "two builds of $commit differ: $first_deb and $second_deb"
fi
sum=$(sha256sum "$first_deb" | cut -d ' ' -f 1)
echo "reproducible: two clones of $commit give the same $(basename "$first_deb"), sha256 $sum"
