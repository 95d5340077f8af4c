#!/bin/sh
# Installs the build with cmake --install, as for /usr/local but under a
# scratch DESTDIR, and checks what lands there.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr/local >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log" >&2; exit 1; }
sh "$source/tests/install/check-installed.sh" "$tmp/root" /usr/local bin/tarnel "$version" "$source"
echo "install: the installed files are complete and valid"
