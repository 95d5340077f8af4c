# shellcheck shell=sh
# Two fresh clones of the last commit, each built with make as a user would,
# for the tests that compare what the two builds make. They source this file
# with test_name set to their name and source to the source tree. The clones
# lie in folders of other names and depths, and are built one after the
# other, the second under another umask, time zone and locale. Outside a git
# work tree there is nothing to clone, and the test is skipped.

# shellcheck disable=SC2154 # test_name and source come from the script that sources this.
fail() {
    printf '%s: %s\n' "$test_name" "$*" >&2
    exit 1
}

if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" != "$source" ]; then
    echo "$test_name: $source is not a git work tree of its own, so there is no commit to clone"
    exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)
git -C "$source" diff --quiet HEAD -- ||
    echo "$test_name: the work tree has changes that are not committed; the clones build $commit without them"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM
first=$tmp/first/tarnel
second=$tmp/elsewhere/at/another/depth/tarnel-clone

# build_clone DIR UMASK TZ LC_ALL MAKE_ARGUMENT...: clones the commit into DIR
# and runs make there, under UMASK, in the time zone TZ and the locale LC_ALL;
# the make that runs the test must not pass its own settings on.
build_clone() {
    dir=$1 mask=$2 zone=$3 locale=$4
    shift 4
    mkdir -p "$(dirname "$dir")"
    (
        unset MAKEFLAGS MFLAGS MAKELEVEL
        umask "$mask"
        export TZ="$zone" LC_ALL="$locale"
        git clone --quiet "$source" "$dir"
        git -C "$dir" checkout --quiet --detach "$commit"
        cd "$dir"
        make "$@"
    ) >"$dir.log" 2>&1 || fail "make $* failed in $dir: $(tail -n 30 "$dir.log")"
}

# build_twice MAKE_ARGUMENT...: builds the first clone, and then, in the next
# second at the earliest, the second.
build_twice() {
    started=$(date +%s)
    build_clone "$first" 022 UTC0 C "$@"
    while [ "$(date +%s)" -le "$started" ]; do
        sleep 1
    done
    build_clone "$second" 077 XST-5:30 C.UTF-8 "$@"
}
