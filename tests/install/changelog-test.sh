#!/bin/sh
# The files made from CHANGELOG.md, from sample changelogs: the Debian
# changelog, which lists each release's items, and the AppStream releases,
# which show each release's paragraph, written out in full; the dates of many
# days against GNU date's; and the mistakes in a changelog that stop the build
# with a message that names them.
# Usage: changelog-test.sh SOURCE_DIR
set -eu
scripts=$1/cmake
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

fail() {
    echo "changelog: $*" >&2
    exit 1
}

# Writes the Debian changelog of the changelog in $1 to $1.debian.
debian() {
    cmake -DCHANGELOG="$1" -DPACKAGE=sample "-DMAINTAINER=Pat Packager <pat@packager.invalid>" \
        -DOUTPUT="$1.debian" -P "$scripts/debian-changelog.cmake"
}

# Two releases, an introduction with a line that looks like an item, a
# paragraph and an item over two lines with the characters that XML escapes
# and a semicolon, which CMake's lists would split at.
cat >"$tmp/two" <<'EOF_CHANGELOG'
# Changelog

The introduction.
- Not an item of any release.

## 2.1.0 - 2028-02-29

Supper is served & <hot>;
enjoy it.

- Fish & chips <hot>; salt
  and vinegar.
- Tea.

## 2.0.0 - 2027-03-01
Doors open.
- The start.
EOF_CHANGELOG
debian "$tmp/two" >"$tmp/log" 2>&1 || fail "the sample changelog failed: $(cat "$tmp/log")"
cat >"$tmp/two.expected" <<'EOF_DEBIAN'
sample (2.1.0) unstable; urgency=medium

  * Fish & chips <hot>; salt
    and vinegar.
  * Tea.

 -- Pat Packager <pat@packager.invalid>  Tue, 29 Feb 2028 00:00:00 +0000

sample (2.0.0) unstable; urgency=medium

  * The start.

 -- Pat Packager <pat@packager.invalid>  Mon, 01 Mar 2027 00:00:00 +0000
EOF_DEBIAN
diff -u "$tmp/two.expected" "$tmp/two.debian" >"$tmp/diff" ||
    fail "the Debian changelog is not as expected: $(cat "$tmp/diff")"
[ "$(dpkg-parsechangelog -l "$tmp/two.debian" -o 1 -c 1 -S Version)" = 2.0.0 ] ||
    fail "dpkg-parsechangelog does not read the second entry"

printf '<releases>@TARNEL_RELEASES_XML@\n</releases>\n' >"$tmp/template"
cmake -DCHANGELOG="$tmp/two" -DTEMPLATE="$tmp/template" -DOUTPUT="$tmp/two.xml" \
    -P "$scripts/metainfo.cmake" >"$tmp/log" 2>&1 || fail "the sample releases failed: $(cat "$tmp/log")"
cat >"$tmp/two.xml.expected" <<'EOF_XML'
<releases>
    <release version="2.1.0" date="2028-02-29">
      <description>
        <p>Supper is served &amp; &lt;hot&gt;; enjoy it.</p>
      </description>
    </release>
    <release version="2.0.0" date="2027-03-01">
      <description>
        <p>Doors open.</p>
      </description>
    </release>
</releases>
EOF_XML
diff -u "$tmp/two.xml.expected" "$tmp/two.xml" >"$tmp/diff" ||
    fail "the AppStream releases are not as expected: $(cat "$tmp/diff")"
[ "$(xmllint --xpath 'string(//release[1]/description/p)' "$tmp/two.xml")" = 'Supper is served & <hot>; enjoy it.' ] ||
    fail "the escaped paragraph does not read back as written"

# Leap days, the turn of a year and of a century that is not a leap year.
for day in 1970-01-01 1999-12-31 2000-01-01 2000-02-29 2000-03-01 2024-02-29 2026-12-22 2038-01-19 \
    2100-02-28 2100-03-01; do
    printf '## 1.0.0 - %s\n\nA day.\n\n- A release.\n' "$day" >"$tmp/day"
    debian "$tmp/day" >"$tmp/log" 2>&1 || fail "the release of $day failed: $(cat "$tmp/log")"
    expected=$(LC_ALL=C date -u -R -d "$day")
    actual=$(dpkg-parsechangelog -l "$tmp/day.debian" -S Date)
    [ "$actual" = "$expected" ] || fail "a release of $day is dated '$actual', not '$expected'"
done

# Debian's limit is 80 columns: an item line of 80 is taken, one of 81 is not.
fitting=$(printf 'x%.0s' $(seq 1 76))
printf '## 1.0.0 - 2026-12-22\n\nNotes.\n\n- %s\n' "$fitting" >"$tmp/fitting"
debian "$tmp/fitting" >"$tmp/log" 2>&1 || fail "an item line of 80 columns was refused: $(cat "$tmp/log")"
long=${fitting}x

# Each mistake, and a piece of the message that names it.
while IFS='|' read -r mistake changelog message; do
    printf '%b' "$changelog" >"$tmp/wrong"
    if debian "$tmp/wrong" >"$tmp/log" 2>&1; then
        fail "a changelog with $mistake was taken"
    fi
    grep -qF "$message" "$tmp/log" || fail "a changelog with $mistake stopped without '$message': $(cat "$tmp/log")"
done <<EOF_MISTAKES
no release|# Changelog\n\nNothing yet.\n|has no release
a heading without a date|## 1.0.0\n\nNotes.\n\n- A release.\n|a release heading is
a date in another order|## 1.0.0 - 22-12-2026\n\nNotes.\n\n- A release.\n|a release heading is
a month that does not exist|## 1.0.0 - 2026-13-01\n\nNotes.\n\n- A release.\n|not a date from 1970 on
a year before 1970|## 1.0.0 - 1969-12-31\n\nNotes.\n\n- A release.\n|not a date from 1970 on
a release without a paragraph|## 1.0.0 - 2026-12-22\n\n- A release.\n|release 1.0.0 has no paragraph
a release without items|## 1.1.0 - 2027-01-01\n\nNotes.\n\n## 1.0.0 - 2026-12-22\n\nNotes.\n\n- A release.\n|release 1.1.0 has no items
a release twice|## 1.0.0 - 2026-12-22\n\nA.\n\n- A.\n\n## 1.0.0 - 2026-12-21\n\nB.\n\n- B.\n|release 1.0.0 appears twice
a second paragraph|## 1.0.0 - 2026-12-22\n\nOne.\n\nTwo.\n\n- A release.\n|:5: inside a release, one paragraph
a paragraph after the items|## 1.0.0 - 2026-12-22\n\nNotes.\n\n- An item.\nA sentence.\n|:6: inside a release, one paragraph
a continuation without an item|## 1.0.0 - 2026-12-22\n\nNotes.\n\n  carried on\n|:5: inside a release
an item too long for Debian|## 1.0.0 - 2026-12-22\n\nNotes.\n\n- $long\n|longer than 80 columns
EOF_MISTAKES
echo "changelog: the Debian changelog lists the items and the AppStream releases show the paragraphs of CHANGELOG.md"
