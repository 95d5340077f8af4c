#include "saver/loop.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "saver/pacing.h"
#include "shell/keyboard.h"
#include "test_support.h"

namespace {

// A whole solve at the starting speed, from the start key to the last
// landing, in ticks: the figure that the flight's rule gives.
constexpr long solveTicks = 27584;

// All that a tick of the solve changes, by disc: where each one is and how
// it flies, and the run and solver state. Small, as a whole solve's worth
// is kept at once.
struct TickState {
    std::array<int, discCount> peg{};
    std::array<float, discCount> x{}, y{}, z{};
    std::array<FlightState, discCount> flight{};
    std::int32_t awaitingStart, moveFinished, smallPeg;
    bool otherMoveNext;

    bool operator==(const TickState& o) const {
        return std::tie(peg, x, y, z, flight, awaitingStart, moveFinished, smallPeg,
                        otherMoveNext) == std::tie(o.peg, o.x, o.y, o.z, o.flight, o.awaitingStart,
                                                   o.moveFinished, o.smallPeg, o.otherMoveNext);
    }
};

TickState takeTickState() {
    TickState s{};
    s.awaitingStart = awaitingStart;
    s.moveFinished = moveFinished;
    s.smallPeg = smallPeg;
    s.otherMoveNext = otherMoveNext;
    for (int p = 0; p < 3; ++p) {
        for (const auto& disc : pegs[p]->discs) {
            const auto i = static_cast<std::size_t>(discNumber(*disc) - 1);
            s.peg[i] = p;
            s.x[i] = disc->x;
            s.y[i] = disc->y;
            s.z[i] = disc->z;
            s.flight[i] = disc->state;
        }
    }
    return s;
}

class SaverLoop : public PuzzleTest {
protected:
    // tarnel's solve after s, state by state: the state after each tick, up
    // to the last landing.
    static std::vector<TickState> tarnelSolve() {
        resetPuzzle();
        handleKey('s');
        std::vector<TickState> states;
        while ((pegs[2]->discs.size() < discCount || moveFinished == 0) &&
               states.size() < 2 * solveTicks) {
            animationTick();
            states.push_back(takeTickState());
        }
        return states;
    }

    // Ticks the loop through a rest, which must keep the puzzle as it stands
    // and the phase as it is until its last tick.
    static void expectRest(SaverPhase rest, int length, const char* what) {
        const PuzzleSnapshot atStart = takeSnapshot();
        for (int tick = 1; tick < length; ++tick) {
            saverTick();
            ASSERT_EQ(saverPhase, rest)
                << what << " ended after " << tick << " ticks, not " << length;
            ASSERT_TRUE(takeSnapshot() == atStart)
                << what << " changed the puzzle at tick " << tick;
        }
        saverTick();
        ASSERT_NE(saverPhase, rest) << what << " went on past " << length << " ticks";
    }
};

TEST_F(SaverLoop, StartsWithTheStackAtRestOnTheLeftAtTheGivenSpeed) {
    // Another loop's state, left behind mid-solve.
    tarnelSolve();
    speed = 0.7f;
    startSaver(0.25f);
    expectFullStackOn(0);
    EXPECT_EQ(saverPhase, RestingBeforeSolve);
    EXPECT_EQ(speed, 0.25f);
    EXPECT_EQ(awaitingStart, 1) << "the solve must wait for the rest to end";
}

TEST_F(SaverLoop, RestsTwoSecondsThenSolvesAsTarnelDoesAfterTheStartKey) {
    const std::vector<TickState> tarnel = tarnelSolve();
    ASSERT_EQ(static_cast<long>(tarnel.size()), solveTicks) << "tarnel's own solve";

    startSaver(speedAtLoad());
    expectRest(RestingBeforeSolve, 120, "the rest before the solve");
    ASSERT_EQ(saverPhase, Solving);
    EXPECT_EQ(awaitingStart, 0) << "the rest's end starts the solve, as s does";
    // The rest's last tick only starts the solve; the solve's ticks follow.
    for (long tick = 0; tick < solveTicks; ++tick) {
        ASSERT_EQ(saverPhase, Solving) << "the solve ended early, after " << tick << " ticks";
        saverTick();
        ASSERT_TRUE(takeTickState() == tarnel[static_cast<std::size_t>(tick)])
            << "tick " << tick + 1 << " of the solve is not tarnel's tick " << tick + 1
            << " after s";
    }
    EXPECT_EQ(saverPhase, RestingAfterSolve) << "the last landing ends the solve";
    expectFullStackOn(2);
}

TEST_F(SaverLoop, RestsFiveSecondsOnTheRightThenResetsAndPlaysAgainForever) {
    startSaver(speedAtLoad());
    for (int round = 1; round <= 3; ++round) {
        expectRest(RestingBeforeSolve, 120, "the rest before the solve");
        long ticks = 0;
        while (saverPhase == Solving && ticks <= solveTicks) {
            saverTick();
            ++ticks;
        }
        ASSERT_EQ(ticks, solveTicks) << "the solve of round " << round;
        ASSERT_EQ(saverPhase, RestingAfterSolve);
        expectRest(RestingAfterSolve, 300, "the rest after the solve");
        ASSERT_EQ(saverPhase, RestingBeforeSolve) << "round " << round << " ends in the first rest";
        expectFullStackOn(0);
        EXPECT_EQ(awaitingStart, 1) << "round " << round << ": the reset waits for the rest again";
        EXPECT_EQ(smallPeg, 0) << "round " << round << ": the solver starts afresh";
        EXPECT_FALSE(otherMoveNext) << "round " << round << ": the solver starts afresh";
        EXPECT_EQ(speed, speedAtLoad()) << "round " << round << ": the reset keeps the speed";
    }
}

TEST(FramePace, NextFrameComesAFramePeriodAfterTheLastOneBeganOrAtOnceWhenThatHasPassed) {
    using std::chrono::milliseconds;
    const FrameClock::time_point start{};
    // A sixtieth of a second, within the clock's rounding.
    EXPECT_NEAR(std::chrono::duration<double>(framePeriod).count(), 1.0 / 60, 1e-9);
    EXPECT_EQ(nextFrameStart(start, start), start + framePeriod) << "drawn at once";
    EXPECT_EQ(nextFrameStart(start, start + milliseconds(10)), start + framePeriod)
        << "drawn in 10 ms";
    EXPECT_EQ(nextFrameStart(start, start + framePeriod), start + framePeriod)
        << "drawn in a frame period";
    // Late: from now, not from the frame periods missed.
    EXPECT_EQ(nextFrameStart(start, start + milliseconds(50)), start + milliseconds(50))
        << "drawn in 50 ms";
}

}  // namespace
