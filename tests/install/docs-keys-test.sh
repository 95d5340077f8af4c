#!/bin/sh
# The three texts that tell a player the keys say the same: README.md's keys
# table, the man page's KEYS list (data/tarnel.6.in) and the Windows read-me's
# (data/windows/README.txt.in) give each key the same effect, word for word,
# and the same number of frames for a whole solve. Each text is read into
# lines of "KEY<tab>EFFECT": a pair of keys such as `x` / `X`, whose effect
# ends in two alternatives ("move the eye right / left"), becomes one line
# per key; the man page loses its roff markup and its capital and full stop.
# Usage: docs-keys-test.sh SOURCE_DIR
set -eu
source=$1
readme=README.md
manual=data/tarnel.6.in
windows=data/windows/README.txt.in
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

failed=0
fail() {
    echo "docs-keys: $*" >&2
    failed=1
}

# Reads "KEYS<tab>EFFECT" lines and writes "KEY<tab>EFFECT" lines: KEYS is one
# key, or two joined by SEPARATOR, whose effect then ends in two alternatives
# joined by the same separator.
split_pairs() {
    awk -F '\t' -v separator="$1" '
        {
            pair = index($1, separator)
            if (pair == 0) { print; next }
            effect = $2
            at = 0
            for (i = 1; i <= length(effect); i++)
                if (substr(effect, i, length(separator)) == separator) at = i
            first = substr(effect, 1, at - 1)
            second = substr(effect, at + length(separator))
            prefix = first
            sub(/[^ ]*$/, "", prefix)
            print substr($1, 1, pair - 1) "\t" first
            print substr($1, pair + length(separator)) "\t" prefix second
        }'
}

# README.md: the rows of the table under "| Key | Effect |".
awk '
    /^\| Key \| Effect \|$/ { table = 1; next }
    table && /^\|---/ { next }
    table && /^\|/ {
        row = $0
        gsub(/`/, "", row)
        sub(/^\| */, "", row)
        sub(/ *\|$/, "", row)
        split(row, cell, / *\| */)
        print cell[1] "\t" cell[2]
        next
    }
    table { exit }' "$source/$readme" | split_pairs ' / ' >"$tmp/readme"

# The man page: each .TP of the KEYS section, its tag line and its text, with
# .B and .BR lines turned into their words.
awk '
    function flush() {
        if (key == "") return
        sub(/^ /, "", text)
        text = tolower(substr(text, 1, 1)) substr(text, 2)
        sub(/\.$/, "", text)
        print key "\t" text
        key = ""
    }
    /^\.SH / { flush(); keys = ($2 == "KEYS"); next }
    !keys { next }
    /^\.(TP|PP)$/ { flush(); tag = ($0 == ".TP"); next }
    tag { key = $2; text = ""; tag = 0; next }
    key == "" { next }
    /^\.B / { text = text " " $2; next }
    /^\.BR / { text = text " " $2 $3; next }
    { text = text " " $0 }
    END { flush() }' "$source/$manual" >"$tmp/manual"

# The Windows read-me: under "Keys", a line "  KEYS   EFFECT" per key and
# its continuation lines, indented further.
awk '
    function flush() { if (key != "") print key "\t" text; key = "" }
    /^Keys$/ { list = 1; next }
    !list { next }
    /^  [^ ]/ {
        flush()
        line = substr($0, 3)
        split(line, part, /   */)
        key = part[1]
        text = substr(line, length(key) + 1)
        sub(/^ */, "", text)
        next
    }
    /^   / { sub(/^ */, ""); text = text " " $0; next }
    key != "" { flush(); exit }
    END { flush() }' "$source/$windows" | split_pairs ', ' >"$tmp/windows"

if [ ! -s "$tmp/readme" ]; then
    fail "$readme has no keys table under '| Key | Effect |'"
    exit 1
fi

# Every key of the README, with its effect, in the other text; no key besides.
compare() {
    name=$1 file=$2
    [ -s "$file" ] || { fail "$name lists no keys"; return; }
    while IFS="$(printf '\t')" read -r key effect; do
        theirs=$(awk -F '\t' -v key="$key" '$1 == key { print $2; exit }' "$file")
        if ! grep -q "^$key$(printf '\t')" "$file"; then
            fail "$name does not list the key $key, which $readme gives as: $effect"
        elif [ "$theirs" != "$effect" ]; then
            fail "the key $key: $readme says '$effect', $name says '$theirs'"
        fi
    done <"$tmp/readme"
    cut -f 1 "$file" >"$tmp/keys"
    while read -r key; do
        grep -q "^$key$(printf '\t')" "$tmp/readme" || fail "$name lists the key $key, which $readme does not"
    done <"$tmp/keys"
}
compare "$manual" "$tmp/manual"
compare "$windows" "$tmp/windows"

# The frames of a whole solve at the starting speed, as each text writes them.
frames() {
    tr '\n' ' ' <"$source/$1" | grep -o 'always [0-9,]* frames' | tr -d ',' | head -n 1
}
said=$(frames "$readme")
[ -n "$said" ] || fail "$readme does not say how many frames a whole solve is"
for text in "$manual" "$windows"; do
    [ "$(frames "$text")" = "$said" ] ||
        fail "$text says a whole solve is '$(frames "$text")', $readme '$said'"
done

[ "$failed" = 0 ] || exit 1
echo "docs-keys: $readme, $manual and $windows agree on $(wc -l <"$tmp/readme") keys and '$said'"
