#!/bin/sh
# deb-diff on small packages that dpkg-deb builds, each unlike the first in
# one way: it must find the way and name the member, and find nothing in a
# package built twice alike.
# Usage: deb-diff-test.sh SOURCE_DIR
set -eu
diff_script=$1/tests/install/deb-diff.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

fail() {
    echo "deb-diff-test: $*" >&2
    exit 1
}

# Builds NAME.deb from a fresh tree, after running the command that follows
# on it in the tree's folder; DPKG_DEB_OPTIONS and SOURCE_DATE_EPOCH pass on.
build() {
    name=$1
    shift
    tree=$tmp/$name
    mkdir -p "$tree/DEBIAN" "$tree/usr/share/sample"
    printf 'Package: sample\nVersion: 1.0\nArchitecture: all\nMaintainer: Pat Packager <pat@packager.invalid>\nDescription: a sample\n' \
        >"$tree/DEBIAN/control"
    echo one >"$tree/usr/share/sample/one"
    echo two >"$tree/usr/share/sample/two"
    chmod 644 "$tree/usr/share/sample/one" "$tree/usr/share/sample/two"
    (cd "$tree" && "$@")
    # shellcheck disable=SC2086
    SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000} dpkg-deb --root-owner-group ${DPKG_DEB_OPTIONS:--Zgzip} \
        --build "$tree" "$tmp/$name.deb" >/dev/null
}

build base true
build same true
sh "$diff_script" "$tmp/base.deb" "$tmp/same.deb" >"$tmp/out" 2>&1 ||
    fail "two packages built alike differ: $(cat "$tmp/out")"
[ ! -s "$tmp/out" ] || fail "two packages built alike gave a report: $(cat "$tmp/out")"

build contents sh -c 'echo changed >usr/share/sample/two'
build mode chmod 600 usr/share/sample/one
build control sed -i 's/^Version: 1.0$/Version: 1.1/' DEBIAN/control
SOURCE_DATE_EPOCH=1600000000 build time true
DPKG_DEB_OPTIONS='-Zgzip -z1' build compression true
DPKG_DEB_OPTIONS=-Zxz build xz true

# Each package, and a line the report must have.
while IFS='|' read -r name expected; do
    if sh "$diff_script" "$tmp/base.deb" "$tmp/$name.deb" >"$tmp/out" 2>&1; then
        fail "$name: the packages were found alike"
    fi
    grep -qF -- "$expected" "$tmp/out" || fail "$name: the report lacks '$expected': $(cat "$tmp/out")"
done <<EOF_CASES
contents|deb-diff: data.tar.gz: the contents of ./usr/share/sample/two differ
mode|$tmp/mode.deb: -rw------- 0/0
control|deb-diff: control.tar.gz: the contents of ./control differ
time|$tmp/time.deb: debian-binary 1600000000 0 0 100644 4
time|2020-09-13 12:26:40 ./usr/share/sample/one
compression|deb-diff: data.tar.gz differs only in its compression
xz|deb-diff: data.tar.xz is only in $tmp/xz.deb
EOF_CASES
echo "deb-diff-test: deb-diff names the member and the way in which two packages differ"
