// libFuzzer target: each input is one run of the program from its start-up
// state, read as byte pairs. The first byte of a pair is a key, handed to
// handleKey whatever its value; the second is a count n, and n * n ticks follow
// (0 to 65025), so small counts put a key at an exact moment and large ones let
// flights and solves finish. A last odd byte is a key alone. The run stops once
// tickBudget ticks have passed (enough for a whole solve at the load speed),
// which keeps every input fast. Every rule in invariants.h is checked after
// every key and every tick; a broken one is printed and the run aborts, which
// libFuzzer reports as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "invariants.h"

namespace {

constexpr long tickBudget = 30000;

[[noreturn]] void fail(std::size_t offset, const std::string& broken) {
    std::fprintf(stderr, "tarnel_fuzz: at input byte %zu: %s\n", offset, broken.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InvariantChecker checker;
    checker.restart();
    long ticks = 0;
    for (std::size_t offset = 0; offset < size && ticks < tickBudget; offset += 2) {
        std::string broken = checker.pressKey(data[offset]);
        if (!broken.empty()) fail(offset, broken);
        if (offset + 1 == size) break;
        const long count = data[offset + 1];
        for (long i = 0; i < count * count && ticks < tickBudget; ++i, ++ticks) {
            broken = checker.tick();
            if (!broken.empty()) fail(offset + 1, broken);
        }
    }
    return 0;
}
