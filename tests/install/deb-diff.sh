#!/bin/sh
# Compares two Debian packages byte for byte and, where they differ, says
# which member differs and how: the ar members' headers and contents, and in
# the control and data tarballs each entry's name, order, mode, owner, size,
# time and contents. Exits 0 when the packages are identical, 1 otherwise.
# Usage: deb-diff.sh A.deb B.deb
set -eu
a=$1
b=$2
cmp -s "$a" "$b" && exit 0

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

say() {
    echo "deb-diff: $*"
}

# Prints the lines that differ between two files, each after the package it
# comes from.
changed() {
    diff "$1" "$2" | sed -n "s|^< |  $a: |p; s|^> |  $b: |p"
}

# The ar archive's member headers, one line each: name, time, owner, group,
# mode and size as stored, without ar's rounding of the time to minutes.
ar_headers() {
    size=$(wc -c <"$1")
    offset=8
    while [ "$offset" -lt "$size" ]; do
        header=$(dd if="$1" bs=1 skip="$offset" count=60 2>/dev/null)
        printf '%s\n' "$header" | awk '{ sub(/`$/, ""); $1 = $1; print }'
        length=$(printf '%s' "$header" | cut -c49-58 | tr -d ' ')
        offset=$((offset + 60 + length + length % 2))
    done
}

# Writes the tar archive inside a member, decompressed.
tar_stream() {
    case $1 in
    *.gz) gzip -dc "$1" ;;
    *.xz) xz -dc "$1" ;;
    *.zst) zstd -qdc "$1" ;;
    *) cat "$1" ;;
    esac
}

ar_headers "$a" >"$tmp/a.headers"
ar_headers "$b" >"$tmp/b.headers"
if ! cmp -s "$tmp/a.headers" "$tmp/b.headers"; then
    say "the ar headers (name, time, owner, group, mode, size) differ:"
    changed "$tmp/a.headers" "$tmp/b.headers"
fi

mkdir "$tmp/a" "$tmp/b"
(cd "$tmp/a" && ar x "$a")
(cd "$tmp/b" && ar x "$b")
for member in $(ar t "$a"); do
    [ -f "$tmp/b/$member" ] || { say "$member is only in $a"; continue; }
    cmp -s "$tmp/a/$member" "$tmp/b/$member" && continue
    case $member in
    *.tar*) ;;
    *)
        say "$member differs"
        continue
        ;;
    esac
    for side in a b; do
        tar_stream "$tmp/$side/$member" >"$tmp/$side.tar"
        tar -tv --full-time --utc --numeric-owner -f "$tmp/$side.tar" >"$tmp/$side.list"
        awk '{ print $6 }' "$tmp/$side.list" >"$tmp/$side.names"
        mkdir "$tmp/$side.tree"
        tar -x --no-same-owner -f "$tmp/$side.tar" -C "$tmp/$side.tree"
    done
    if cmp -s "$tmp/a.tar" "$tmp/b.tar"; then
        say "$member differs only in its compression (a time stamp in the compressor's header, say)"
        rm -rf "$tmp/a.tree" "$tmp/b.tree"
        continue
    fi
    report=$tmp/report
    : >"$report"
    if ! cmp -s "$tmp/a.names" "$tmp/b.names" &&
        [ "$(LC_ALL=C sort "$tmp/a.names")" = "$(LC_ALL=C sort "$tmp/b.names")" ]; then
        say "$member: the same entries in another order" >>"$report"
    fi
    if ! cmp -s "$tmp/a.list" "$tmp/b.list"; then
        say "$member: these entries differ (mode, owner/group, size, time, name):" >>"$report"
        changed "$tmp/a.list" "$tmp/b.list" >>"$report"
    fi
    (cd "$tmp/a.tree" && find . -type f) | LC_ALL=C sort | while IFS= read -r file; do
        if [ -f "$tmp/b.tree/$file" ] && ! cmp -s "$tmp/a.tree/$file" "$tmp/b.tree/$file"; then
            say "$member: the contents of $file differ" >>"$report"
        fi
    done
    if [ -s "$report" ]; then
        cat "$report"
    else
        say "$member differs in its tar headers, in a field that tar's listing does not show" \
            "(user and group names, say, or extended headers)"
    fi
    rm -rf "$tmp/a.tree" "$tmp/b.tree"
done
for member in $(ar t "$b"); do
    [ -f "$tmp/a/$member" ] || say "$member is only in $b"
done
exit 1
