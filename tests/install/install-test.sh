#!/bin/sh
# Installs the build into a scratch prefix with cmake --install and checks
# what lands there.
# Usage: install-test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

cmake --install "$build" --prefix "$tmp/prefix"
sh "$source/tests/install/check-installed.sh" "$tmp/prefix" "$version"
echo "install: the installed files are complete and valid"
