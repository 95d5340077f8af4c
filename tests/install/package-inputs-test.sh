#!/bin/sh
# What the package takes from where it is built: the maintainer from
# DEBFULLNAME and DEBEMAIL, and the time of its files from SOURCE_DATE_EPOCH,
# the last commit or, outside the project's own git work tree, the newest
# release in CHANGELOG.md.
# Usage: package-inputs-test.sh SOURCE_DIR
set -eu
scripts=$1/cmake
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

fail() {
    echo "package-inputs: $*" >&2
    exit 1
}

# The maintainer for each environment; "-" leaves a variable unset.
cat >"$tmp/maintainer.cmake" <<EOF_SCRIPT
include($scripts/maintainer.cmake)
tarnel_maintainer(maintainer)
message("\${maintainer}")
EOF_SCRIPT
default='tarnel developers <no-reply@tarnel.invalid>'
while IFS='|' read -r name address expected; do
    set -- env -u DEBFULLNAME -u DEBEMAIL
    [ "$name" = - ] || set -- "$@" "DEBFULLNAME=$name"
    [ "$address" = - ] || set -- "$@" "DEBEMAIL=$address"
    actual=$("$@" cmake -P "$tmp/maintainer.cmake" 2>&1)
    [ "$actual" = "$expected" ] ||
        fail "DEBFULLNAME '$name' and DEBEMAIL '$address' give '$actual', not '$expected'"
done <<EOF_CASES
-|-|$default
Pat Packager|pat@example.org|Pat Packager <pat@example.org>
-|Pat Packager <pat@example.org>|Pat Packager <pat@example.org>
Sam Other|Pat Packager <pat@example.org>|Sam Other <pat@example.org>
Pat Packager|-|$default
-|pat@example.org|$default
||$default
EOF_CASES

# The time cpack is given, for a source tree in DIR.
cat >"$tmp/time.cmake" <<EOF_SCRIPT
include($scripts/package-time.cmake)
message("\$ENV{SOURCE_DATE_EPOCH}")
EOF_SCRIPT
package_time() {
    env -u SOURCE_DATE_EPOCH cmake -DCPACK_TARNEL_SOURCE_DIR="$1" -P "$tmp/time.cmake" 2>&1 | tail -n 1
}
release_day() {
    date -u -d "$1" +%s
}
changelog=$tmp/CHANGELOG.md
cat >"$changelog" <<'EOF_CHANGELOG'
## 1.1.0 - 2027-04-05

A later release.

- Later.

## 1.0.0 - 2026-12-22

The first release.

- First.
EOF_CHANGELOG

# Outside git: the newest release, at midnight UTC.
mkdir "$tmp/unpacked"
cp "$changelog" "$tmp/unpacked/CHANGELOG.md"
[ "$(package_time "$tmp/unpacked")" = "$(release_day 2027-04-05)" ] ||
    fail "outside git the time is $(package_time "$tmp/unpacked"), not midnight of 2027-04-05"

# The project's own work tree: its last commit, whatever the day of release.
repository=$tmp/repository
mkdir "$repository"
cp "$changelog" "$repository/CHANGELOG.md"
git -C "$repository" init --quiet
git -C "$repository" add CHANGELOG.md
for day in 2027-05-06T07:08:09Z 2027-06-07T08:09:10Z; do
    GIT_COMMITTER_DATE=$day GIT_AUTHOR_DATE=2020-01-01T00:00:00Z git -C "$repository" \
        -c user.name=Tester -c user.email=tester@example.invalid commit --quiet --allow-empty -m "on $day"
done
[ "$(package_time "$repository")" = "$(date -u -d 2027-06-07T08:09:10Z +%s)" ] ||
    fail "in git the time is $(package_time "$repository"), not the last commit's, 2027-06-07T08:09:10Z"

# A project unpacked inside some other git work tree is not that tree's.
mkdir "$repository/vendor"
cp "$changelog" "$repository/vendor/CHANGELOG.md"
[ "$(package_time "$repository/vendor")" = "$(release_day 2027-04-05)" ] ||
    fail "inside another work tree the time is $(package_time "$repository/vendor"), not the release's"

# A SOURCE_DATE_EPOCH of the caller's stands.
given=$(SOURCE_DATE_EPOCH=1234567890 cmake -DCPACK_TARNEL_SOURCE_DIR="$repository" -P "$tmp/time.cmake" 2>&1)
[ "$given" = 1234567890 ] || fail "a SOURCE_DATE_EPOCH of 1234567890 became '$given'"
echo "package-inputs: the maintainer and the package's time come from where they should"
