#!/bin/sh
# Checks an installed tarnel under ROOT, installed for PREFIX (/usr/local for
# a plain install, /usr for the package), with the program at PREFIX/PROGRAM:
# exactly the listed files, a desktop entry that validates and starts the
# program, a well-formed icon, an AppStream entry that validates and names
# them, a man page that renders cleanly, is dated by the newest release and
# documents every key and the licence, and the copyright and changelog in
# Debian's formats, made from LICENSE and CHANGELOG.md.
# Usage: check-installed.sh ROOT PREFIX PROGRAM VERSION SOURCE_DIR
set -eu
root=$1
prefix=$2
program=$3
version=$4
source=$5
here=$(dirname "$0")
installed=$root$prefix

fail() {
    echo "check-installed: $*" >&2
    exit 1
}

# The list names the program as a plain install puts it, in bin/.
expected=$(sed "s|^bin/tarnel\$|$program|" "$here/installed-files" | sort)
found=$(cd "$installed" && find . ! -type d | sed 's|^\./||' | sort)
[ "$found" = "$expected" ] ||
    fail "installed files differ; expected:
$expected
found:
$found"
[ -x "$installed/$program" ] || fail "$program is not executable"

desktop=$installed/share/applications/tarnel.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed: $out"
[ -z "$out" ] || fail "desktop-file-validate complains: $out"
# A program in bin/ is found on PATH by its name; anywhere else the menu
# entry names it by its whole path.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
if [ "$program" = bin/tarnel ]; then
    [ "$exec_line" = tarnel ] || fail "Exec=$exec_line, not Exec=tarnel"
else
    [ "$exec_line" = "$prefix/$program" ] || fail "Exec=$exec_line, not Exec=$prefix/$program"
fi
icon=$(sed -n 's/^Icon=//p' "$desktop")
if [ -z "$icon" ] || [ ! -f "$installed/share/icons/hicolor/scalable/apps/$icon.svg" ]; then
    fail "Icon=$icon is not an installed icon"
fi

xmllint --noout "$installed/share/icons/hicolor/scalable/apps/tarnel.svg" || fail "the icon is not well-formed"

# The AppStream entry: the validator may report these and nothing else.
#   cid-desktopapp-is-not-rdns  the id is plain tarnel, not a reverse domain
#                               name: the project owns no domain
#   url-homepage-missing        the project has no homepage
#   unknown-tag developer       Debian 12's validator predates the developer
#                               tag, which it reports and passes over
metainfo=$installed/share/metainfo/tarnel.metainfo.xml
accepted='^W: tarnel:[0-9]+: cid-desktopapp-is-not-rdns tarnel$
^W: tarnel:~: url-homepage-missing$
^I: tarnel:[0-9]+: unknown-tag developer$'
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || true
complaints=$(printf '%s\n' "$report" | grep -E '^[EWIP]: ' | grep -Ev "$accepted") || true
[ -z "$complaints" ] || fail "appstreamcli validate reports what is not accepted: $complaints"
printf '%s\n' "$report" | grep -Eq '^(W: tarnel:|✔ Validation was successful)' ||
    fail "appstreamcli validate did not check the entry: $report"
value() {
    xmllint --xpath "string($1)" "$metainfo"
}
[ "$(value "/component/launchable[@type='desktop-id']")" = tarnel.desktop ] ||
    fail "the AppStream entry does not launch tarnel.desktop"
[ "$(value /component/content_rating/@type)" = oars-1.1 ] || fail "the AppStream entry has no OARS rating"
[ "$(value /component/project_license)" = MIT ] || fail "the AppStream entry's project licence is not MIT"
[ -n "$(value /component/metadata_license)" ] || fail "the AppStream entry has no metadata licence"
[ "$(value /component/developer/name)" = 'the tarnel developers' ] ||
    fail "the AppStream entry does not name the tarnel developers as its developer"
[ -n "$(value /component/summary)" ] || fail "the AppStream entry has no summary"
[ -n "$(value '/component/description/p[1]')" ] || fail "the AppStream entry has no description"
[ "$(value "count(/component/categories/category[.='Game'])")" = 1 ] ||
    fail "the AppStream entry is not in the Game category"
# The newest release is this version, on the day CHANGELOG.md gives it.
release=$(sed -n 's/^## \([^ ]*\) - \(.*\)$/\1 \2/p' "$source/CHANGELOG.md" | head -n 1)
[ "${release% *}" = "$version" ] || fail "CHANGELOG.md's newest release is ${release% *}, not $version"
listed="$(value '/component/releases/release[1]/@version') $(value '/component/releases/release[1]/@date')"
[ "$listed" = "$release" ] || fail "the AppStream entry's newest release is '$listed', not '$release'"

page=$(gzip -dc "$installed/share/man/man6/tarnel.6.gz")
# -ww turns on every warning; man renders for a terminal, so check that device.
out=$(printf '%s\n' "$page" | groff -man -ww -z -Tutf8 2>&1) || fail "groff failed: $out"
[ -z "$out" ] || fail "groff warns about the man page: $out"
printf '%s\n' "$page" | grep -q "^\.TH TARNEL 6 .*\"tarnel $version\"" ||
    fail "the man page's title line lacks section 6 or version $version"
# Dated, like the changelog and the AppStream entry, by the newest release.
title=$(printf '%s\n' "$page" | grep '^\.TH ')
[ "$(printf '%s\n' "$title" | awk '{ print $4 }')" = "${release#* }" ] ||
    fail "the man page's date is not ${release#* }, the day of the newest release: $title"
for section in NAME SYNOPSIS DESCRIPTION KEYS OPTIONS ENVIRONMENT 'EXIT STATUS' COPYRIGHT 'SEE ALSO'; do
    printf '%s\n' "$page" | grep -qx "\.SH $section" || fail "the man page has no $section section"
done
printf '%s\n' "$page" | grep -q 'no options of its own' || fail "the man page does not say there are no options"
printf '%s\n' "$page" | grep -qx '\.B DISPLAY' || fail "the man page does not explain DISPLAY"
# The tags of the KEYS list, in order: every key the program reads, no other.
keys=$(printf '%s\n' "$page" |
    awk '/^\.SH / { section = $2 } previous == ".TP" && section == "KEYS" { printf "%s ", $2 } { previous = $0 }')
[ "$keys" = "s r j k x X y Y z Z " ] || fail "the man page's KEYS list is '$keys'"
notice=$(grep '^Copyright ' "$source/LICENSE")
copyright_section=$(printf '%s\n' "$page" | sed -n '/^\.SH COPYRIGHT$/,/^\.SH /p')
printf '%s\n' "$copyright_section" | grep -qxF "$notice." ||
    fail "the man page's COPYRIGHT section lacks '$notice'"
printf '%s\n' "$copyright_section" | grep -q 'MIT licence' || fail "the man page does not name the MIT licence"

# The copyright file: one paragraph for all files, LICENSE's holders and, as
# the field's continuation lines, LICENSE's text.
copyright=$installed/share/doc/tarnel/copyright
[ "$(head -n 1 "$copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
    fail "the copyright file is not in Debian's copyright format 1.0"
# Two paragraphs, the header and the one for all files, so one empty line; an
# empty line, or one of blanks, inside the licence's text would end its field.
[ "$(grep -c '^[[:space:]]*$' "$copyright")" = 1 ] ||
    fail "the copyright file is not two paragraphs: $(cat "$copyright")"
field() {
    sed -n "s/^$1: //p" "$copyright"
}
[ "$(field Upstream-Name)" = tarnel ] || fail "the copyright file's Upstream-Name is '$(field Upstream-Name)'"
[ "$(field Files)" = '*' ] || fail "the copyright file does not cover every file"
[ "$(field Copyright)" = "${notice#Copyright (c) }" ] ||
    fail "the copyright file's holders are '$(field Copyright)', not LICENSE's"
[ "$(field License)" = Expat ] || fail "the copyright file's licence is '$(field License)', not Expat"
text=$(sed -n '/^License: /,$p' "$copyright" | sed '1d; s/^ //; s/^\.$//')
[ "$text" = "$(sed '1,/^Copyright /d' "$source/LICENSE" | sed '1{/^$/d}')" ] ||
    fail "the copyright file's licence text is not LICENSE's: $text"

# The changelog: one entry per release in CHANGELOG.md, the newest this
# version, dated midnight UTC of its day.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
gzip -dc "$installed/share/doc/tarnel/changelog.gz" >"$log" || fail "changelog.gz is not gzip"
parsed=$(dpkg-parsechangelog -l "$log" 2>&1) || fail "dpkg-parsechangelog cannot read the changelog: $parsed"
entry() {
    printf '%s\n' "$parsed" | sed -n "s/^$1: //p"
}
[ "$(entry Source)" = tarnel ] || fail "the changelog is for '$(entry Source)'"
[ "$(entry Version)" = "$version" ] || fail "the changelog's newest entry is '$(entry Version)', not $version"
[ "$(entry Date)" = "$(LC_ALL=C date -u -R -d "${release#* }")" ] ||
    fail "the changelog's newest entry is dated '$(entry Date)', not midnight UTC of ${release#* }"
releases=$(sed -n 's/^## \([^ ]*\) - .*$/\1/p' "$source/CHANGELOG.md")
entries=$(sed -n 's/^tarnel (\([^)]*\)) unstable; urgency=medium$/\1/p' "$log")
[ "$entries" = "$releases" ] || fail "the changelog's entries are
$entries
not CHANGELOG.md's releases
$releases"
# Each item of the newest release is one bullet of the newest entry.
items=$(awk '/^## / { release++ } release == 1 && /^- / { count++ } END { print count + 0 }' "$source/CHANGELOG.md")
bullets=$(sed -n '1,/^ -- /p' "$log" | grep -c '^  \* ')
[ "$bullets" = "$items" ] || fail "the changelog's newest entry has $bullets items, CHANGELOG.md's newest release $items"
