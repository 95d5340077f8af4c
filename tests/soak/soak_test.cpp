// The soak: millions of random ticks interleaved with random keys, every rule in
// invariants.h checked after every step. The run is fixed by its seed, so a
// failure can be replayed: `soak_test SEED` or TARNEL_SOAK_SEED=SEED soak_test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "invariants.h"
#include "puzzle/puzzle.h"

namespace {

constexpr std::uint64_t defaultSeed = 1;
constexpr long tickTarget = 4000000;
const char commands[] = "srjkxXyYzZ";

struct Statistics {
    long ticks = 0, keys = 0, solves = 0, midFlightResets = 0, stalls = 0, resumedStalls = 0;
    float fastest = 0.0f;
};

class Soak {
public:
    explicit Soak(std::uint64_t seed) : seed_(seed), random_(seed) { checker_.restart(); }

    void run() {
        while (stats_.ticks < tickTarget) runEpisode();
    }

    const Statistics& statistics() const { return stats_; }

private:
    long upTo(long most) { return std::uniform_int_distribution<long>(1, most)(random_); }

    void runEpisode() {
        switch (std::discrete_distribution<int>({30, 30, 6, 6, 20, 2, 2})(random_)) {
        case 0: tickFor(upTo(3000)); break;
        case 1: pressRandomKey(); break;
        case 2: pressRepeatedly('j', upTo(1500)); break;
        case 3: pressRepeatedly('k', upTo(3000)); break;
        case 4: resetInFlight(); break;
        case 5: solveFromTheStart(); break;
        default: stallFromTheLoadSpeed(); break;
        }
    }

    // Mostly the ten commands, otherwise any of the 256 key values.
    void pressRandomKey() {
        if (upTo(4) > 1) {
            press(static_cast<unsigned char>(commands[upTo(sizeof commands - 1) - 1]));
        } else {
            press(static_cast<unsigned char>(upTo(256) - 1));
        }
    }

    void pressRepeatedly(unsigned char key, long times) {
        for (long i = 0; i < times; ++i) press(key);
    }

    // Starts the solve if it does not run, waits for a disc to take off, lets it
    // fly a random while and resets the puzzle under it.
    void resetInFlight() {
        if (checker_.solved()) press('r');
        if (awaitingStart == 1) press('s');
        for (long i = 0; i < 10 && moveFinished == 1; ++i) tick();
        const long flight = upTo(upTo(400));
        for (long i = 0; i < flight && moveFinished == 0; ++i) tick();
        press('r');
    }

    // r and s, then ticks until the stack stands on peg 2 or the flights stall.
    void solveFromTheStart() {
        press('r');
        press('s');
        for (long i = 0; i < 100000 && !checker_.solved(); ++i) tick();
    }

    // The program as at load, started, then slowed with k k to about 7.45e-10,
    // at which a flight stalls until a later j.
    void stallFromTheLoadSpeed() {
        checker_.restart();
        stalled_ = false;
        press('s');
        tickFor(upTo(600));
        pressRepeatedly('k', 2);
        tickFor(upTo(2000));
    }

    void tickFor(long ticks) {
        for (long i = 0; i < ticks; ++i) tick();
    }

    void press(unsigned char key) {
        ++stats_.keys;
        if (key == 'r') {
            if (moveFinished == 0) ++stats_.midFlightResets;
            stalled_ = false;
        }
        const std::string broken = checker_.pressKey(key);
        if (!broken.empty()) fail("key " + std::to_string(key), broken);
        stats_.fastest = std::max(speed, stats_.fastest);
    }

    // A tick, and whether the flying disc moved in it: a flight stalls when the
    // speed is too small to change its position at all.
    void tick() {
        ++stats_.ticks;
        const bool wasSolved = checker_.solved();
        const Disc* disc = flyingDisc();
        const Disc before = disc != nullptr ? *disc : Disc{};
        const std::string broken = checker_.tick();
        if (!broken.empty()) fail("a tick", broken);
        if (!wasSolved && checker_.solved()) ++stats_.solves;
        if (disc == nullptr || flyingDisc() != disc) {
            stalled_ = false;
            return;
        }
        const bool stalled =
            disc->x == before.x && disc->y == before.y && disc->state == before.state;
        if (stalled && !stalled_) ++stats_.stalls;
        if (!stalled && stalled_) ++stats_.resumedStalls;
        stalled_ = stalled;
    }

    [[noreturn]] void fail(const std::string& step, const std::string& broken) const {
        std::fprintf(stderr, "soak: seed %llu, step %ld (%s): %s\n",
                     static_cast<unsigned long long>(seed_), stats_.ticks + stats_.keys,
                     step.c_str(), broken.c_str());
        std::exit(EXIT_FAILURE);
    }

    std::uint64_t seed_;
    std::mt19937_64 random_;
    InvariantChecker checker_;
    Statistics stats_;
    bool stalled_ = false;  // the flight in the air did not move in the last tick
};

std::uint64_t seedFrom(int argc, char** argv) {
    const char* text = argc > 1 ? argv[1] : std::getenv("TARNEL_SOAK_SEED");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : defaultSeed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t seed = seedFrom(argc, argv);
    Soak soak(seed);
    soak.run();
    const Statistics& s = soak.statistics();
    std::printf(
        "soak: seed %llu, %ld ticks, %ld keys, %ld solves completed, %ld resets in mid-flight, "
        "%ld stalls (%ld resumed), fastest speed %g\n",
        static_cast<unsigned long long>(seed), s.ticks, s.keys, s.solves, s.midFlightResets,
        s.stalls, s.resumedStalls, static_cast<double>(s.fastest));
    // A soak that never finished a solve, reset a flight or stalled one proves little.
    if (s.solves < 10 || s.midFlightResets < 100 || s.stalls < 10 || s.resumedStalls < 5) {
        std::fprintf(stderr, "soak: seed %llu did not reach the states it is meant to reach\n",
                     static_cast<unsigned long long>(seed));
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
