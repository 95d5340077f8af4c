#!/bin/sh
# Builds the Debian package with cpack, checks its control fields, contents
# and time stamps, has lintian check it, installs it with dpkg into a scratch
# root (which needs no root rights) and removes it again. The package is for
# ARCHITECTURE, by default this machine's; a scratch root takes another
# architecture's package as a multiarch machine does, once that architecture
# is added to its dpkg.
# Usage: package-test.sh BUILD_DIR SOURCE_DIR [ARCHITECTURE]
set -eu
build=$1
source=$2
architecture=${3:-$(dpkg --print-architecture)}

fail() {
    echo "package: $*" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

# Under a umask that keeps everything private the package's files and
# directories must still be readable by all.
(umask 077 && cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake") >"$tmp/cpack.log" 2>&1 ||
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
Suggests xscreensaver
EOF_FIELDS
maintainer=$(dpkg-deb -f "$deb" Maintainer)
# Without DEBFULLNAME and DEBEMAIL, an address that nobody reads.
if [ -z "${DEBFULLNAME:-}${DEBEMAIL:-}" ]; then
    [ "$maintainer" = 'tarnel developers <no-reply@tarnel.invalid>' ] ||
        fail "Maintainer is '$maintainer', not the default"
fi
printf '%s\n' "$maintainer" | grep -Eq '^[^<>]*[^ <>] <[^@<> ]+@[^@<> ]+\.[^@<> ]+>$' ||
    fail "Maintainer '$maintainer' is not 'Name <address>'"

# The runtime libraries, as dpkg-shlibdeps names them from the binary.
depends=$(dpkg-deb -f "$deb" Depends | tr '|' ',' | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for library in 'libglut[0-9.]*|freeglut3' 'libglu1(-mesa)?' 'libgl1|libopengl0'; do
    printf '%s\n' "$depends" | grep -Eqx "$library" || fail "Depends names no $library: $depends"
done

listing=$(dpkg-deb -c "$deb")
# Debian keeps games in /usr/games; the rest lies where a plain install puts it.
files=$(printf '%s\n' "$listing" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | sort)
[ "$files" = "$(sed 's|^bin/tarnel$|games/tarnel|' "$source/tests/install/installed-files" | sort)" ] ||
    fail "the package holds other files: $listing"
# Everything belongs to root; the program and the screen saver alone are
# executable.
programs='./usr/games/tarnel ./usr/libexec/xscreensaver/tarnel-saver'
wrong=$(printf '%s\n' "$listing" | awk -v programs=" $programs " '$2 != "root/root" ||
    $1 != ($6 ~ /\/$/ ? "drwxr-xr-x" : index(programs, " " $6 " ") ? "-rwxr-xr-x" : "-rw-r--r--")')
[ -z "$wrong" ] || fail "wrong owners or modes: $wrong"

# Reproducible archives: every entry stamped with the time of the last commit
# (outside git, midnight UTC of the newest release's day), and the files in
# name order, not in the order the file system lists them.
if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ]; then
    epoch=$(git -C "$source" log -1 --format=%ct)
else
    epoch=$(date -u -d "$(sed -n 's/^## [^ ]* - //p' "$source/CHANGELOG.md" | head -n 1)" +%s)
fi
stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
mkdir "$tmp/members"
(cd "$tmp/members" && ar x "$deb")
for member in control data; do
    tarball=$(ar t "$deb" | grep "^$member\\.tar")
    entries=$(tar -tv --full-time --utc -f "$tmp/members/$tarball") || fail "cannot list $tarball"
    if [ $member = data ]; then
        names=$(printf '%s\n' "$entries" | awk '{ print $6 }')
        [ "$names" = "$(printf '%s\n' "$names" | LC_ALL=C sort)" ] || fail "$tarball is not in name order: $names"
    fi
    stamped=$(printf '%s\n' "$entries" | awk -v stamp="$stamp" '$4 " " $5 != stamp')
    [ -z "$stamped" ] || fail "$tarball has entries not stamped $stamp UTC: $stamped"
done

# No error and no warning from lintian; a failing run's output shows the
# pedantic and informational hints too. A lintian that runs the AppStream
# validator over the package fails the entry on any of the validator's
# warnings, the accepted ones too, so that finding is left to
# check-installed.sh below, which validates the entry and names each warning
# it accepts. An older lintian has no such check and stops at a tag it does
# not know.
validation=appstream-metadata-validation-failed
suppress=""
lintian-explain-tags "$validation" >/dev/null 2>&1 && suppress="--suppress-tags $validation"
# shellcheck disable=SC2086
lintian --pedantic -I --fail-on error,warning $suppress "$deb" >"$tmp/lintian.log" 2>&1 ||
    fail "lintian complains: $(cat "$tmp/lintian.log")"

root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The scratch root has none of the dependencies installed. dpkg wants
# ldconfig and start-stop-daemon on PATH, which on Debian 12 holds no sbin
# folder for a user who is not root.
PATH=$PATH:/usr/sbin:/sbin
dpkg="dpkg --root=$root --force-not-root --force-depends --log=/dev/null"
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    $dpkg --add-architecture "$architecture" || fail "dpkg cannot add the $architecture architecture"
fi
$dpkg -i "$deb" >"$tmp/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$tmp/dpkg.log")"
status=$(dpkg --root="$root" -s tarnel | sed -n 's/^Status: //p')
[ "$status" = "install ok installed" ] || fail "dpkg says '$status'"
sh "$source/tests/install/check-installed.sh" "$root" /usr games/tarnel "$version" "$source"
for program in $programs; do
    # Stripped as Debian strips: no symbols, no debug information, no compiler notes.
    sections=$(readelf -S "$root/$program" | grep -o -e '\.symtab' -e '\.debug_[a-z_]*' -e '\.comment' |
        sort -u | tr '\n' ' ')
    [ -z "$sections" ] || fail "the packaged $program still has the sections $sections"
    # Hardened as Debian hardens: every symbol bound at start-up.
    readelf -d "$root/$program" | grep -q BIND_NOW ||
        fail "the packaged $program does not bind its symbols at start-up (-z now)"
done
# The changelog is signed by the package's maintainer.
signer=$(gzip -dc "$root/usr/share/doc/tarnel/changelog.gz" | sed -n 's/^ -- \(.*>\)  .*$/\1/p' | head -n 1)
[ "$signer" = "$maintainer" ] || fail "the changelog is signed by '$signer', not the maintainer '$maintainer'"

$dpkg -P tarnel >"$tmp/dpkg.log" 2>&1 || fail "dpkg -P failed: $(cat "$tmp/dpkg.log")"
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[ -z "$left" ] || fail "purging left: $left"
echo "package: tarnel_${version}_$architecture.deb is complete, lintian-clean, installs and purges"
