// The animation's logic without a window: one tick during the solve and one
// whole solve, with the heap allocations they make, counted by replacing the
// global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "animation/animation.h"
#include "counted_new.h"
#include "puzzle/puzzle.h"
#include "shell/keyboard.h"

namespace {

std::uint64_t allocations() {
    return newCount.load(std::memory_order_relaxed);
}

}  // namespace

namespace {

void restartSolve() {
    handleKey('r');
    handleKey('s');
}

// The last disc is handed to peg 2 when its flight starts; moveFinished says it has landed.
bool solveDone() {
    return pegs[2]->discs.size() == discCount && moveFinished == 1;
}

// At the starting speed every tick of a solve has a disc in flight; the one
// that lands it also ends the solve or lets the next tick start a move. When
// the solve is done it is reset and started again with the clock stopped, and
// what the reset allocates is left out of the count.
void BM_TickDuringSolve(benchmark::State& state) {
    restartSolve();
    const std::uint64_t before = allocations();
    std::uint64_t allocationsInResets = 0;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop's counter
    for (auto _ : state) {
        if (solveDone()) {
            state.PauseTiming();
            const std::uint64_t beforeReset = allocations();
            restartSolve();
            allocationsInResets += allocations() - beforeReset;
            state.ResumeTiming();
        }
        animationTick();
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocations() - before - allocationsInResets) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_TickDuringSolve)->Unit(benchmark::kNanosecond);

std::uint64_t solve() {
    restartSolve();
    std::uint64_t ticks = 0;
    for (; !solveDone(); ++ticks) animationTick();
    return ticks;
}

// One solve, with its allocations told apart: the reset's, those of the ticks
// that start a move, and those of the ticks that only fly a disc.
struct SolveCount {
    std::uint64_t ticks = 0, moves = 0;
    std::uint64_t resetAllocations = 0, moveStartAllocations = 0, flightAllocations = 0;
};

SolveCount countOneSolve() {
    SolveCount count;
    const std::uint64_t beforeReset = allocations();
    restartSolve();
    count.resetAllocations = allocations() - beforeReset;
    for (; !solveDone(); ++count.ticks) {
        const bool startsMove = moveFinished == 1;
        const std::uint64_t before = allocations();
        animationTick();
        (startsMove ? count.moveStartAllocations : count.flightAllocations) +=
            allocations() - before;
        count.moves += startsMove ? 1 : 0;
    }
    return count;
}

// The solve is timed plainly; the counters come from one counted solve, as
// every solve takes the same ticks and allocations.
void BM_WholeSolve(benchmark::State& state) {
    const SolveCount count = countOneSolve();
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop's counter
    for (auto _ : state) benchmark::DoNotOptimize(solve());
    state.counters["ticks"] = static_cast<double>(count.ticks);
    state.counters["moves"] = static_cast<double>(count.moves);
    state.counters["reset_allocs"] = static_cast<double>(count.resetAllocations);
    state.counters["move_start_allocs"] = static_cast<double>(count.moveStartAllocations);
    state.counters["flight_allocs"] = static_cast<double>(count.flightAllocations);
}
BENCHMARK(BM_WholeSolve)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    createPegs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
