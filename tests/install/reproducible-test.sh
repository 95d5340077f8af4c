#!/bin/sh
# Builds the package twice as a user would, with `make TARGET` in two fresh
# clones of the last commit: in folders of other names and depths, one after
# the other, the second under another umask, time zone and locale. The two
# .deb files must be the same bytes; when they are not, deb-diff says which
# member differs. The clones build the program and the package, no tests.
# Outside a git work tree there is nothing to clone, and the test is skipped.
# TARGET is package by default, which leaves the package in build/; another
# target names the folder it leaves its package in, BUILD_FOLDER.
# Usage: reproducible-test.sh SOURCE_DIR [TARGET BUILD_FOLDER]
set -eu
source=$(cd "$1" && pwd -P)
target=${2:-package}
folder=${3:-build}
here=$(cd "$(dirname "$0")" && pwd -P)

fail() {
    echo "reproducible: $*" >&2
    exit 1
}

if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$source" ]; then
    echo "reproducible: $source is not a git work tree of its own, so there is no commit to clone"
    exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)
git -C "$source" diff --quiet HEAD -- ||
    echo "reproducible: the work tree has changes that are not committed; the clones build $commit without them"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM
first=$tmp/first/tarnel
second=$tmp/elsewhere/at/another/depth/tarnel-clone
# The maintainer comes from the environment of the configure.
name='Pat Packager'
address=pat@packager.invalid
maintainer="$name <$address>"

# Clones the commit into DIR and runs make TARGET there, under UMASK, in the
# time zone TZ and the locale LC_ALL; the make that runs this test must not
# pass its own settings on.
package() {
    dir=$1
    mkdir -p "$(dirname "$dir")"
    (
        unset MAKEFLAGS MFLAGS MAKELEVEL
        umask "$2"
        export TZ="$3" LC_ALL="$4" DEBFULLNAME="$name" DEBEMAIL="$address"
        git clone --quiet "$source" "$dir"
        git -C "$dir" checkout --quiet --detach "$commit"
        cd "$dir"
        make "$target" CMAKE_FLAGS=-DBUILD_TESTING=OFF
    ) >"$dir.log" 2>&1 || fail "make $target failed in $dir: $(tail -n 30 "$dir.log")"
    deb=$(ls "$dir/$folder"/tarnel_*.deb 2>/dev/null) || fail "make $target made no .deb under $dir/$folder"
}

started=$(date +%s)
package "$first" 022 UTC0 C
first_deb=$deb
while [ "$(date +%s)" -le "$started" ]; do
    sleep 1
done
package "$second" 077 XST-5:30 C.UTF-8
second_deb=$deb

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
