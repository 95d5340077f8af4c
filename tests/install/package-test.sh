#!/bin/sh
# Builds the Debian package with cpack, checks its control fields and
# contents, installs it with dpkg into a scratch root (which needs no root
# rights) and removes it again.
# Usage: package-test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2

fail() {
    echo "package: $*" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$tmp/cpack.log")"
deb=$tmp/tarnel_${version}_$architecture.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$tmp")"

while read -r field value; do
    actual=$(dpkg-deb -f "$deb" "$field")
    [ "$actual" = "$value" ] || fail "$field is '$actual', not '$value'"
done <<EOF_FIELDS
Package tarnel
Version $version
Architecture $architecture
Section games
Priority optional
EOF_FIELDS
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no Maintainer"

# The runtime libraries, as dpkg-shlibdeps names them from the binary.
depends=$(dpkg-deb -f "$deb" Depends | tr '|' ',' | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for library in 'libglut[0-9.]*|freeglut3' 'libglu1(-mesa)?' 'libgl1|libopengl0'; do
    printf '%s\n' "$depends" | grep -Eqx "$library" || fail "Depends names no $library: $depends"
done

listing=$(dpkg-deb -c "$deb")
files=$(printf '%s\n' "$listing" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort)
[ "$files" = "$(sort "$source/tests/install/installed-files")" ] ||
    fail "the package holds other files: $listing"
# Everything belongs to root; the program alone is executable.
wrong=$(printf '%s\n' "$listing" | awk '$2 != "root/root" ||
    $1 != ($6 ~ /\/$/ ? "drwxr-xr-x" : $6 == "./usr/bin/tarnel" ? "-rwxr-xr-x" : "-rw-r--r--")')
[ -z "$wrong" ] || fail "wrong owners or modes: $wrong"

root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The scratch root has none of the dependencies installed.
dpkg="dpkg --root=$root --force-not-root --force-depends --log=/dev/null"
$dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$tmp/dpkg.log")"
status=$(dpkg --root="$root" -s tarnel | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || fail "dpkg says '$status'"
sh "$source/tests/install/check-installed.sh" "$root/usr" "$version"
if readelf -S "$root/usr/bin/tarnel" | grep -q -e '\.symtab' -e '\.debug_'; then
    fail "the packaged program is not stripped"
fi

$dpkg -P tarnel >"$tmp/dpkg.log" 2>&1 || fail "dpkg -P failed: $(cat "$tmp/dpkg.log")"
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "purging left: $left"
echo "package: tarnel_${version}_$architecture.deb is complete, installs and purges"
