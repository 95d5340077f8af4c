#!/bin/sh
# Checks an installed tarnel under ROOT, installed for PREFIX (/usr/local for
# a plain install, /usr for the package), with the program at PREFIX/PROGRAM:
# exactly the listed files, a desktop entry that validates and starts the
# program, a well-formed icon, an AppStream entry that validates and names
# them, a man page that renders cleanly, is dated by the newest release and
# documents every key and the licence; the screen saver where the savers look,
# its entry for them and its settings for xscreensaver's, and its man page;
# and the copyright and changelog in Debian's formats, made from LICENSE and
# CHANGELOG.md.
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

# entry_key FILE KEY: the value of KEY in the desktop entry FILE.
entry_key() {
    sed -n "s/^$2=//p" "$1"
}
# check_entry FILE [ACCEPTED]: desktop-file-validate passes FILE, and says
# nothing of it but lines that hold ACCEPTED, if given; and its icon is
# installed.
check_entry() {
    out=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate failed: $out"
    complaints=$out
    [ -z "${2:-}" ] || complaints=$(printf '%s\n' "$out" | grep -vF "$2") || true
    [ -z "$complaints" ] || fail "desktop-file-validate complains: $complaints"
    icon=$(entry_key "$1" Icon)
    if [ -z "$icon" ] || [ ! -f "$installed/share/icons/hicolor/scalable/apps/$icon.svg" ]; then
        fail "Icon=$icon in $(basename "$1") is not an installed icon"
    fi
}
desktop=$installed/share/applications/tarnel.desktop
check_entry "$desktop"
# A program in bin/ is found on PATH by its name; anywhere else the menu
# entry names it by its whole path.
exec_line=$(entry_key "$desktop" Exec)
if [ "$program" = bin/tarnel ]; then
    [ "$exec_line" = tarnel ] || fail "Exec=$exec_line, not Exec=tarnel"
else
    [ "$exec_line" = "$prefix/$program" ] || fail "Exec=$exec_line, not Exec=$prefix/$program"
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

notice=$(grep '^Copyright ' "$source/LICENSE")
# check_man_page NAME SECTION...: sets page to man6/NAME.6, which renders
# cleanly, is titled NAME in section 6 of this version and dated by the
# newest release, has every SECTION, and carries LICENSE's copyright line.
check_man_page() {
    name=$1
    shift
    page=$(gzip -dc "$installed/share/man/man6/$name.6.gz") || fail "$name.6.gz is not gzip"
    # -ww turns on every warning; man renders for a terminal, so check that device.
    out=$(printf '%s\n' "$page" | groff -man -ww -z -Tutf8 2>&1) || fail "groff failed on $name.6: $out"
    [ -z "$out" ] || fail "groff warns about the man page $name.6: $out"
    title=$(printf '%s\n' "$page" | grep '^\.TH ') || fail "the man page $name.6 has no title line"
    upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
    printf '%s\n' "$title" | grep -q "^\.TH $upper 6 .*\"tarnel $version\"" ||
        fail "the man page $name.6's title line lacks $upper, section 6 or version $version: $title"
    # Dated, like the changelog and the AppStream entry, by the newest release.
    [ "$(printf '%s\n' "$title" | awk '{ print $4 }')" = "${release#* }" ] ||
        fail "the man page $name.6's date is not ${release#* }, the day of the newest release: $title"
    for section in NAME SYNOPSIS DESCRIPTION "$@" COPYRIGHT 'SEE ALSO'; do
        printf '%s\n' "$page" | grep -qx "\.SH $section" || fail "the man page $name.6 has no $section section"
    done
    copyright_section=$(printf '%s\n' "$page" | sed -n '/^\.SH COPYRIGHT$/,/^\.SH /p')
    printf '%s\n' "$copyright_section" | grep -qxF "$notice." ||
        fail "the man page $name.6's COPYRIGHT section lacks '$notice'"
    printf '%s\n' "$copyright_section" | grep -q 'MIT licence' ||
        fail "the man page $name.6 does not name the MIT licence"
}
# The tags of SECTION's .TP list in the page, in order, each followed by a blank.
tags() {
    printf '%s\n' "$page" | awk -v wanted="$1" '/^\.SH / { section = substr($0, 5) }
        previous == ".TP" && section == wanted { printf "%s ", $2 } { previous = $0 }'
}

check_man_page tarnel KEYS OPTIONS ENVIRONMENT 'EXIT STATUS'
printf '%s\n' "$page" | grep -q 'no options of its own' || fail "the man page does not say there are no options"
printf '%s\n' "$page" | grep -qx '\.B DISPLAY' || fail "the man page does not explain DISPLAY"
# Every key the program reads, no other.
[ "$(tags KEYS)" = "s r j k x X y Y z Z " ] || fail "the man page's KEYS list is '$(tags KEYS)'"

# The screen saver, where xscreensaver and the savers that share its
# programs look for them, by its whole path in its entry for the savers of
# MATE and Xfce.
saver=$prefix/libexec/xscreensaver/tarnel-saver
[ -x "$root$saver" ] || fail "$saver is not executable"
entry=$installed/share/applications/screensavers/tarnel-saver.desktop
# Screensaver is no main category, on purpose: the savers gather their
# entries by it, and it keeps the saver out of the applications menu.
# desktop-file-validate hints at that, and may say nothing else.
check_entry "$entry" 'hint: value "Screensaver;" for key "Categories" in group "Desktop Entry" does not contain a registered main category'
[ "$(entry_key "$entry" Exec)" = "$saver --root" ] ||
    fail "the saver's entry has Exec=$(entry_key "$entry" Exec), not Exec=$saver --root"
[ "$(entry_key "$entry" TryExec)" = "$saver" ] ||
    fail "the saver's entry has TryExec=$(entry_key "$entry" TryExec), not TryExec=$saver"
[ "$(entry_key "$entry" Categories)" = 'Screensaver;' ] ||
    fail "the saver's entry is in the categories '$(entry_key "$entry" Categories)', not Screensaver;"
# Shown only where the desktop's saver runs saver programs: MATE's and
# Xfce's do; Cinnamon's, for one, runs none.
[ "$(entry_key "$entry" OnlyShowIn)" = 'MATE;XFCE;' ] ||
    fail "the saver's entry is shown in '$(entry_key "$entry" OnlyShowIn)', not MATE;XFCE;"

# Its settings for xscreensaver's settings tool and Xfce's Configure dialog,
# which find them by the program's name: the speed, 1 by default, on a
# slider from 1.0 to 20. Xfce's dialog writes the whole part of its value,
# which a low end of 0.5 makes 0; the .0 keeps xscreensaver's in fractions.
config=$installed/share/xscreensaver/config/tarnel-saver.xml
xmllint --noout "$config" || fail "the saver's settings for xscreensaver are not well-formed"
setting() {
    xmllint --xpath "string($1)" "$config"
}
[ "$(setting /screensaver/@name)" = tarnel-saver ] ||
    fail "the saver's settings are named '$(setting /screensaver/@name)', not tarnel-saver"
[ -n "$(setting /screensaver/@_label)" ] || fail "the saver's settings give it no label"
[ "$(setting /screensaver/command/@arg)" = --root ] ||
    fail "the saver's settings pass '$(setting /screensaver/command/@arg)', not --root"
[ "$(setting 'count(/screensaver/number)')" = 1 ] ||
    fail "the saver's settings have $(setting 'count(/screensaver/number)') numbers, not the speed alone"
speed="/screensaver/number[@id='speed']"
actual="$(setting "$speed/@type") $(setting "$speed/@arg") $(setting "$speed/@low") $(setting "$speed/@high") $(setting "$speed/@default")"
[ "$actual" = 'slider --speed % 1.0 20 1' ] ||
    fail "the saver's speed setting is '$actual' (type, argument, low, high, default), not 'slider --speed % 1.0 20 1'"
[ -n "$(setting /screensaver/_description)" ] || fail "the saver's settings have no description"

check_man_page tarnel-saver 'THE LOOP' OPTIONS ENVIRONMENT FILES 'EXIT STATUS'
# Every option the saver reads, and the variables.
[ "$(tags OPTIONS)" = '\-root \-window\-id \-speed ' ] || fail "the saver's man page's OPTIONS list is '$(tags OPTIONS)'"
[ "$(tags ENVIRONMENT)" = 'XSCREENSAVER_WINDOW DISPLAY ' ] ||
    fail "the saver's man page's ENVIRONMENT list is '$(tags ENVIRONMENT)'"
printf '%s\n' "$page" | grep -q 'from 0\.5 to 20, by default 1\.$' ||
    fail "the saver's man page does not give the speed's range, 0.5 to 20, and its default, 1"
for rest in 'for 120 frames' 'for 300 frames'; do
    printf '%s\n' "$page" | sed -n '/^\.SH THE LOOP$/,/^\.SH /p' | grep -q "$rest" ||
        fail "the saver's man page's loop does not rest $rest"
done
exit_section=$(printf '%s\n' "$page" | sed -n '/^\.SH EXIT STATUS$/,/^\.SH /p')
for said in 'status 0' SIGTERM 'standard error' 'status 1'; do
    printf '%s\n' "$exit_section" | grep -q "$said" || fail "the saver's man page's EXIT STATUS does not say '$said'"
done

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
