#!/bin/sh
# Writes the fuzzer's seed inputs into tests/fuzz/corpus. Each input is byte
# pairs, a key and a tick count n for n * n ticks (see fuzz_target.cpp); the
# counts below are octal escapes.
set -eu
corpus=$(dirname "$0")/corpus
mkdir -p "$corpus"

# Repeats one key with no ticks after it.
presses() {
    i=0
    while [ "$i" -lt "$2" ]; do printf '%s\000' "$1"; i=$((i + 1)); done
}

# s, then 167 * 167 ticks, which finish the solve at the load speed; then keys
# and ticks after the solve, a reset and a new start.
printf 's\000\000\247s\012r\001s\003' >"$corpus/start-and-solve"
# Resets while the first discs are in the air.
printf 's\002r\000s\017r\005r\000s\014j\003r\000' >"$corpus/reset-mid-flight"
# A hundred j make the flights a few ticks long; then the solve.
{ presses j 100; printf 's\144'; presses j 100; printf 's\144'; } >"$corpus/many-j"
# k k from the load speed stalls the first flight; j gets it going again.
printf 's\012k\000k\036j\036j\000j\144' >"$corpus/k-k-stall-then-j"
# Bytes outside the commands, the eye keys and a key without its count.
printf '\377\001\200\017x\001X\000Y\002\033\042\n\300z' >"$corpus/junk"
