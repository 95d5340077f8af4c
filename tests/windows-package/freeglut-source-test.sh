#!/bin/sh
# freeglut's source, given as a tarball instead of fetched: the release
# tarball (the one the main build fetched and checked) configures a build;
# another file stops the configure with a message that names the SHA-256
# expected and the one that came, and leaves no tarball behind; a missing
# file is named.
# And fetched from Debian archives of its own, served on the loopback: the
# fetch takes the orig tarball alone, none of the package's other files; an
# orig tarball that is not the release, one the archive does not serve, one
# that is not the file its index lists, and a package without one each stop
# the configure with a message that names the fault, and leave no tarball
# behind.
# Usage: freeglut-source-test.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$(cd "$1" && pwd -P) source=$(cd "$2" && pwd -P)
test_name=windows-freeglut-source
# shellcheck source=tests/windows-package/check.sh
. "$(dirname "$0")/check.sh"
release=$(ls "$build"/freeglut/freeglut-*.tar.gz 2>/dev/null) ||
    stop "the build tree holds no freeglut tarball in $build/freeglut"
pinned=$(sha256sum "$release" | cut -d ' ' -f 1)

# configure NAME TARBALL: configures a new build tree NAME with TARBALL as
# freeglut's source (none: fetched); its output in NAME.log.
configure() {
    cmake -S "$source" -B "$tmp/$1" --toolchain "$source/cmake/toolchain-windows-x86_64.cmake" \
        -DBUILD_TESTING=OFF -DTARNEL_FREEGLUT_TARBALL="$2" >"$tmp/$1.log" 2>&1
}
# message NAME: the configure's output, its lines joined as CMake wrapped them.
message() {
    tr -s ' \n' '  ' <"$tmp/$1.log"
}
# no_tarball_left NAME: fails if the build tree NAME holds a tarball, whole or
# in part.
no_tarball_left() {
    left=$(find "$tmp/$1" -name '*.tar.gz*')
    [ -z "$left" ] || fail "$1: a rejected tarball is left behind: $left"
}

if ! configure release "$release"; then
    fail "the release tarball $release does not configure: $(tail -n 20 "$tmp/release.log")"
fi

printf 'not freeglut\n' >"$tmp/other.tar.gz"
other=$(sha256sum "$tmp/other.tar.gz" | cut -d ' ' -f 1)
if configure other "$tmp/other.tar.gz"; then
    fail "a tarball that is not the release configures"
else
    for sum in "$pinned" "$other"; do
        case $(message other) in *"$sum"*) ;; *) fail "the configure's message does not name the SHA-256 $sum: $(message other)" ;; esac
    done
    no_tarball_left other
fi

if configure missing "$tmp/missing.tar.gz"; then
    fail "a missing tarball configures"
else
    grep -q "no file $tmp/missing.tar.gz" "$tmp/missing.log" ||
        fail "the configure's message does not name the missing $tmp/missing.tar.gz: $(cat "$tmp/missing.log")"
fi

# The archives, each in a folder of $tmp/archive, served by one HTTP server on
# a free loopback port, which logs each request.
version=${release##*/freeglut-}
version=${version%.tar.gz}
orig=freeglut_$version.orig.tar.gz
command -v python3 >/dev/null 2>&1 || stop "python3, which serves the archives, is not installed"
mkdir -p "$tmp/archive" "$tmp/no-parts"
# The server's output file is there before the server starts, for the loop
# below may read it before the server's shell has opened it.
: >"$tmp/server.out"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$tmp/archive" >"$tmp/server.out" 2>"$tmp/requests" &
server=$!
trap 'kill "$server"; rm -rf "$tmp"' EXIT
port=""
for _ in $(seq 600); do
    port=$(sed -n 's/^Serving HTTP on [^ ]* port \([0-9]*\).*/\1/p' "$tmp/server.out")
    [ -z "$port" ] || break
    kill -0 "$server" 2>/dev/null || stop "the HTTP server did not start: $(cat "$tmp/requests")"
    sleep 0.1
done
[ -n "$port" ] || stop "the HTTP server named no port in 60 s"
served=http://127.0.0.1:$port

# checksums FIELD COMMAND FILE...: the index field FIELD, with COMMAND's
# checksum, the size and the name of each FILE.
checksums() {
    echo "$1:"
    sum=$2
    shift 2
    for file; do
        echo " $($sum <"$file" | cut -d ' ' -f 1) $(wc -c <"$file") $file"
    done
}
# archive NAME [ORIG]: a Debian archive NAME with freeglut's source package:
# its description and Debian changes (stand-ins) and ORIG, if given, as its
# orig tarball, listed with their sizes and checksums in its Sources, which
# its Release lists in turn; and the apt configuration NAME.conf that makes
# it the machine's only source, reached directly whatever proxy apt has.
archive() {
    pool=$tmp/archive/$1/pool
    mkdir -p "$pool"
    echo "freeglut's description" >"$pool/freeglut_$version-1.dsc"
    echo "freeglut's Debian changes" >"$pool/freeglut_$version-1.debian.tar.xz"
    [ -z "${2-}" ] || cp "$2" "$pool/$orig"
    (
        cd "$pool"
        printf 'Package: freeglut\nBinary: freeglut3-dev\nVersion: %s-1\nMaintainer: tarnel <tarnel@localhost>\n' "$version"
        printf 'Architecture: any\nFormat: 3.0 (quilt)\nDirectory: pool\n'
        checksums Files md5sum freeglut_*
        checksums Checksums-Sha256 sha256sum freeglut_*
    ) >"$tmp/archive/$1/Sources"
    (cd "$tmp/archive/$1" && checksums SHA256 sha256sum Sources) >"$tmp/archive/$1/Release"
    echo "deb [trusted=yes] $served/$1/ ./" >"$tmp/$1.list"
    cat >"$tmp/$1.conf" <<CONF
Dir::Etc::SourceList "$tmp/$1.list";
Dir::Etc::SourceParts "$tmp/no-parts/";
Acquire::http::Proxy::127.0.0.1 "DIRECT";
CONF
}
# fetch NAME: configures the build tree NAME with freeglut fetched from the
# archive NAME.
fetch() {
    APT_CONFIG=$tmp/$1.conf configure "$1" ""
}

archive fetched "$release"
if ! fetch fetched; then
    fail "the release, fetched, does not configure: $(tail -n 20 "$tmp/fetched.log")"
else
    [ "$(sha256sum <"$tmp/fetched/freeglut/freeglut-$version.tar.gz" | cut -d ' ' -f 1)" = "$pinned" ] ||
        fail "the fetched build tree holds no freeglut-$version.tar.gz with the SHA-256 $pinned"
    taken=$(sed -n 's|.*"GET /fetched/pool/\([^ ]*\) .*|\1|p' "$tmp/requests" | sort -u | paste -s -d ' ' -)
    [ "$taken" = "$orig" ] || fail "the fetch took $taken from the source package, not $orig alone"
fi

# The archives whose fetch fails, each with the fault it holds, and what the
# configure's message then says.
archive different "$tmp/other.tar.gz"
archive gone "$release"
rm "$tmp/archive/gone/pool/$orig"
archive corrupt "$release"
cp "$tmp/other.tar.gz" "$tmp/archive/corrupt/pool/$orig"
archive none
while IFS='|' read -r name fault said; do
    if fetch "$name"; then
        fail "$name: $fault, and yet it configures"
        continue
    fi
    case $(message "$name") in
    *"$said"*) ;;
    *) fail "$name: $fault, and the configure's message does not say '$said': $(message "$name")" ;;
    esac
    no_tarball_left "$name"
done <<CASES
different|the archive's orig tarball is not the release|expected SHA-256 $pinned, came $other
gone|the archive does not serve the orig tarball|could not fetch $served/gone/pool/$orig
corrupt|the archive serves another orig tarball than it lists|could not fetch $served/corrupt/pool/$orig
none|the source package has no orig tarball|apt lists no $orig in the source package freeglut
CASES

passed "the release tarball configures, given or fetched alone from a Debian archive;" \
    "another file and a missing one stop the configure, named, and so do each archive's faults"
