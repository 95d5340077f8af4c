#!/bin/sh
# Checks an installed tarnel under PREFIX (/usr for the package): exactly the
# listed files, a desktop entry that validates and names them, a well-formed
# icon, and a man page that renders cleanly and documents every key.
# Usage: check-installed.sh PREFIX VERSION
set -eu
prefix=$1
version=$2
here=$(dirname "$0")

fail() {
    echo "check-installed: $*" >&2
    exit 1
}

expected=$(sort "$here/installed-files")
found=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
[ "$found" = "$expected" ] ||
    fail "installed files differ; expected:
$expected
found:
$found"
[ -x "$prefix/bin/tarnel" ] || fail "bin/tarnel is not executable"

desktop=$prefix/share/applications/tarnel.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $out"
[ -z "$out" ] || fail "desktop-file-validate complains: $out"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
if [ -z "$program" ] || [ ! -x "$prefix/bin/$program" ]; then
    fail "Exec=$program is not an installed program"
fi
icon=$(sed -n 's/^Icon=//p' "$desktop")
if [ -z "$icon" ] || [ ! -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]; then
    fail "Icon=$icon is not an installed icon"
fi

xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/tarnel.svg" || fail "the icon is not well-formed"

page=$(gzip -dc "$prefix/share/man/man6/tarnel.6.gz")
# -ww turns on every warning; man renders for a terminal, so check that device.
out=$(printf '%s\n' "$page" | groff -man -ww -z -Tutf8 2>&1) || fail "groff failed: $out"
[ -z "$out" ] || fail "groff warns about the man page: $out"
printf '%s\n' "$page" | grep -q "^\.TH TARNEL 6 .*\"tarnel $version\"" ||
    fail "the man page's title line lacks section 6 or version $version"
for section in NAME SYNOPSIS DESCRIPTION KEYS OPTIONS ENVIRONMENT 'EXIT STATUS' 'SEE ALSO'; do
    printf '%s\n' "$page" | grep -qx "\.SH $section" || fail "the man page has no $section section"
done
printf '%s\n' "$page" | grep -q 'no options of its own' || fail "the man page does not say there are no options"
printf '%s\n' "$page" | grep -qx '\.B DISPLAY' || fail "the man page does not explain DISPLAY"
# The tags of the KEYS list, in order: every key the program reads, no other.
keys=$(printf '%s\n' "$page" |
    awk '/^\.SH / { section = $2 } previous == ".TP" && section == "KEYS" { printf "%s ", $2 } { previous = $0 }')
[ "$keys" = "s r j k x X y Y z Z " ] || fail "the man page's KEYS list is '$keys'"
