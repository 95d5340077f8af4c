# shellcheck shell=sh
# For the check scripts, which source this file with test_name set to their
# name: the failures, each named and counted, so that one run names them all,
# and a scratch folder that goes on every way out.
failures=0
# shellcheck disable=SC2154 # test_name comes from the script that sources this.
fail() {
    printf '%s: %s\n' "$test_name" "$*" >&2
    failures=$((failures + 1))
}
# stop MESSAGE: a failure after which nothing more can be checked.
stop() {
    fail "$*"
    exit 1
}
# passed MESSAGE: the end of the checks; MESSAGE when none has failed.
passed() {
    [ "$failures" -eq 0 ] || exit 1
    printf '%s: %s\n' "$test_name" "$*"
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
