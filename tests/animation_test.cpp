#include "animation/animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/puzzle.h"
#include "shell/keyboard.h"
#include "test_support.h"

namespace {

using Flight = PuzzleTest;

// One leg of a flight: the ticks that stepped the disc along it, and where
// the last of them left it.
struct Leg {
    int steps;
    float end;
};

// A disc's coordinate along one axis: &Disc::x or &Disc::y.
using Axis = float Disc::*;

// Ticks while the flying disc stays in the given state, checking that each
// tick moves it by exactly one float step along the leg.
Leg stepsWhile(const Disc& disc, FlightState state, Axis axis, float direction) {
    Leg leg{0, disc.*axis};
    while (disc.state == state && leg.steps < 100000) {
        const float before = disc.*axis;
        animationTick();
        if (disc.state != state) break;
        EXPECT_EQ(disc.*axis, before + direction * speed) << "step " << leg.steps + 1;
        leg.end = disc.*axis;
        ++leg.steps;
    }
    return leg;
}

TEST_F(Flight, NothingMovesBeforeTheStart) {
    const PuzzleSnapshot start = takeSnapshot();
    for (int i = 0; i < 10000; ++i) animationTick();
    EXPECT_TRUE(takeSnapshot() == start);
}

TEST_F(Flight, FirstFlightRisesCrossesAndLandsExactly) {
    awaitingStart = 0;
    animationTick();  // the move is chosen and the red disc rises once
    ASSERT_EQ(pegs[1]->discs.size(), 1u);
    const Disc& red = *pegs[1]->discs.back();
    ASSERT_EQ(red.state, Lifting);
    EXPECT_EQ(red.y, 12.0f + speed);

    EXPECT_EQ(1 + stepsWhile(red, Lifting, &Disc::y, 1.0f).steps, 80);
    // The last rising step's tick was a turn: no motion in it.
    EXPECT_EQ(red.y, 20.000030517578125f);
    EXPECT_EQ(red.x, -10.0f);
    EXPECT_EQ(red.state, MovingRight);

    EXPECT_EQ(stepsWhile(red, MovingRight, &Disc::x, 1.0f).steps, 100);
    EXPECT_NEAR(red.x, 1.86e-6, 0.01e-6);
    EXPECT_EQ(red.state, Lowering);

    const float xAtTheEnd = red.x;
    stepsWhile(red, Lowering, &Disc::y, -1.0f);
    EXPECT_EQ(red.state, Resting);
    EXPECT_EQ(red.x, 0.0f);
    EXPECT_EQ(red.y, 2.0f);
    EXPECT_EQ(red.z, 0.0f);
    EXPECT_NE(xAtTheEnd, red.x) << "the landing takes away the overshoot";
    EXPECT_EQ(moveFinished, 1);
    // The next move begins in the following tick.
    animationTick();
    EXPECT_EQ(pegs[2]->discs.size(), 1u);
    EXPECT_EQ(moveFinished, 0);
}

TEST_F(Flight, OvershootIsAtMostOneStep) {
    awaitingStart = 0;
    float highest = 0.0f;
    float lowestWhileLowering = 100.0f;
    while (pegs[1]->discs.empty() || pegs[1]->discs.back()->state != Resting) {
        animationTick();
        const Disc& red = *pegs[1]->discs.back();
        highest = std::max(red.y, highest);
        if (red.state == Lowering && red.y < lowestWhileLowering) lowestWhileLowering = red.y;
    }
    EXPECT_GE(highest, liftHeight);
    EXPECT_LT(highest, liftHeight + speed);
    EXPECT_LE(lowestWhileLowering, 2.0f);
    EXPECT_GT(lowestWhileLowering, 2.0f - speed);
}

TEST_F(Flight, WholeSolveLandsTheStackOnTheRightPeg) {
    awaitingStart = 0;
    const std::vector<Move> moves = tickUntilSolved();
    ASSERT_EQ(moves.size(), 63u);
    EXPECT_EQ(moves.front(), (Move{6, 0, 1}));
    EXPECT_EQ(moves.back(), (Move{6, 1, 2}));
    expectFullStackOn(2);
}

// A whole solve at the load speed is a fixed number of ticks, one frame each,
// whatever the machine. The figures were worked out apart from the program:
// a short script stepped the three legs of each of the 63 moves of the
// iterative rule in 32-bit floats (every sum rounded to a float), each disc
// rising from the height it last landed at and coming down onto the top of
// its new stack. The rises take 9480 steps; the crossings 8400 (42 of 10
// units in 100 steps, 21 of 20 units in 200); the descents 9515; and each move
// has three ticks without a step: the two turns and the landing. 9480 + 8400 +
// 9515 + 3 x 63 = 27584.
TEST_F(Flight, WholeSolveAtTheLoadSpeedTakesAFixedNumberOfTicks) {
    handleKey('s');
    long rise = 0;
    long crossing = 0;
    long descent = 0;
    long turnsAndLandings = 0;
    long ticks = 0;
    while ((pegs[2]->discs.size() != discCount || moveFinished != 1) && ticks < 100000) {
        const Disc* flying = flyingDisc();
        // With no disc in flight the tick starts a move, whose disc rises at once.
        const FlightState before = flying != nullptr ? flying->state : Lifting;
        animationTick();
        ++ticks;
        if (flying != nullptr && flying->state != before) {
            ++turnsAndLandings;
        } else if (before == Lifting) {
            ++rise;
        } else if (before == Lowering) {
            ++descent;
        } else {
            ++crossing;
        }
    }
    EXPECT_EQ(rise, 9480) << "rising steps";
    EXPECT_EQ(crossing, 8400) << "crossing steps";
    EXPECT_EQ(descent, 9515) << "descending steps";
    EXPECT_EQ(turnsAndLandings, 3 * 63) << "turns and landings";
    EXPECT_EQ(ticks, 27584) << "ticks of the whole solve";
    expectFullStackOn(2);
}

TEST_F(Flight, NoMoveBeginsAfterTheSolve) {
    awaitingStart = 0;
    tickUntilSolved();
    const PuzzleSnapshot solved = takeSnapshot();
    // Another solver step here would move from an empty peg.
    for (int i = 0; i < 10000; ++i) animationTick();
    EXPECT_TRUE(takeSnapshot() == solved);
    expectFullStackOn(2);
}

TEST_F(Flight, VeryLargeSpeedsStillLandExactly) {
    for (const float fast : {20.5f, 25.0f, 1000.0f, 1.0e30f}) {
        SCOPED_TRACE(fast);
        resetPuzzle();
        speed = fast;
        awaitingStart = 0;
        int ticks = 0;
        animationTick();
        const Disc& red = *pegs[1]->discs.back();
        while (red.state != Resting && ticks < 100) {
            animationTick();
            ++ticks;
        }
        // Rise, turn, cross, turn, one or two steps down, land.
        EXPECT_LE(ticks, 6);
        EXPECT_EQ(red.x, 0.0f);
        EXPECT_EQ(red.y, 2.0f);
        EXPECT_EQ(red.z, 0.0f);
        EXPECT_EQ(tickUntilSolved().size(), 62u);
        expectFullStackOn(2);
    }
}

TEST_F(Flight, ResetInMidFlightRestoresTheStartAndWaits) {
    awaitingStart = 0;
    for (int i = 0; i < 1500; ++i) animationTick();  // a few moves in, one disc flying
    ASSERT_NE(flyingDisc(), nullptr);

    resetPuzzle();

    expectFullStackOn(0);
    EXPECT_EQ(awaitingStart, 1);
    EXPECT_EQ(moveFinished, 1);
    const PuzzleSnapshot reset = takeSnapshot();
    for (int i = 0; i < 1000; ++i) animationTick();
    EXPECT_TRUE(takeSnapshot() == reset);

    awaitingStart = 0;
    const std::vector<Move> moves = tickUntilSolved();
    ASSERT_EQ(moves.size(), 63u);
    EXPECT_EQ(moves.front(), (Move{6, 0, 1}));
    expectFullStackOn(2);
}

// A whole flight at a speed the keys give: so many presses of j, then of k,
// from the load speed. Each leg steps while its goal is still ahead, so at a
// speed whose steps reach a goal exactly the leg stops on it, and one step
// more would carry the disc past it.
struct KeySpeedFlight {
    int jPresses, kPresses;
    float speed;
    int move;  // the move of the solve, counting from 1
    int riseSteps;
    float top;
    FlightState crossing;
    int crossingSteps;
    float crossingEnd;
    int descentSteps;
    float lowest;
    float landingX, landingY;
};

std::ostream& operator<<(std::ostream& os, const KeySpeedFlight& f) {
    return os << f.jPresses << " j, " << f.kPresses << " k, move " << f.move;
}

// Moves 1 and 5 carry the red disc: from peg 0 (height 12) to peg 1, and from
// peg 2 (height 4) leftwards onto the three discs left on peg 0.
const KeySpeedFlight keySpeedFlights[] = {
    // The load speed reaches no goal exactly: every leg overshoots.
    {0, 0, 0.100000001490116119384765625f, 5, 160, 20.000041961669921875f, MovingLeft, 200,
     -10.000003814697265625f, 120, 7.999996662139892578125f, -10.0f, 8.0f},
    // Three j give exactly 0.25, and so does four j and one k: every leg ends on its goal.
    {3, 0, 0.25f, 1, 32, 20.0f, MovingRight, 40, 0.0f, 72, 2.0f, 0.0f, 2.0f},
    {4, 1, 0.25f, 5, 64, 20.0f, MovingLeft, 80, -10.0f, 48, 8.0f, -10.0f, 8.0f},
    // Eighteen j and ten k give exactly 0.5.
    {18, 10, 0.5f, 5, 32, 20.0f, MovingLeft, 40, -10.0f, 24, 8.0f, -10.0f, 8.0f},
    // Just above 0.5: the rise and the descent still end on their goals, the
    // crossing does not.
    {8, 0, 0.500000059604644775390625f, 1, 16, 20.0f, MovingRight, 20, 1.78813934326171875e-7f, 36,
     2.0f, 0.0f, 2.0f},
    // Only the crossing ends on its goal.
    {39, 33, 0.400000095367431640625f, 1, 21, 20.3999919891357421875f, MovingRight, 25, 0.0f, 47,
     1.600002288818359375f, 0.0f, 2.0f},
};

class FlightAtAKeySpeed : public PuzzleTest,
                          public ::testing::WithParamInterface<KeySpeedFlight> {};

// Two floats with enough digits to tell apart ones that differ only in their
// last bits, for a failure message.
std::string bothFloats(float actual, float expected) {
    std::ostringstream os;
    os << std::setprecision(std::numeric_limits<float>::max_digits10) << actual << " (expected "
       << expected << ")";
    return os.str();
}

// Ticks from the start of the solve until its n-th move has begun and returns
// that move's disc, which has already risen once in that tick.
const Disc* discOfMove(int n) {
    int begun = 0;
    for (int tick = 0; tick < 100000; ++tick) {
        std::size_t before[3];
        takeSizes(before);
        animationTick();
        const Move move = moveSince(before);
        if (move.to >= 0 && ++begun == n) return pegs[move.to]->discs.back().get();
    }
    return nullptr;
}

TEST_P(FlightAtAKeySpeed, EachLegStepsUntilItsGoalAndNoFurther) {
    const KeySpeedFlight& f = GetParam();
    for (int i = 0; i < f.jPresses; ++i) handleKey('j');
    for (int i = 0; i < f.kPresses; ++i) handleKey('k');
    ASSERT_EQ(speed, f.speed) << "the speed the keys give";
    handleKey('s');
    const Disc* disc = discOfMove(f.move);
    ASSERT_NE(disc, nullptr) << "move " << f.move << " never began";

    const Leg rise = stepsWhile(*disc, Lifting, &Disc::y, 1.0f);
    EXPECT_EQ(1 + rise.steps, f.riseSteps) << "steps up";
    EXPECT_EQ(rise.end, f.top) << "height at the top of the rise: " << bothFloats(rise.end, f.top);
    ASSERT_EQ(disc->state, f.crossing) << "the crossing's direction";

    const Leg crossing =
        stepsWhile(*disc, f.crossing, &Disc::x, f.crossing == MovingRight ? 1.0f : -1.0f);
    EXPECT_EQ(crossing.steps, f.crossingSteps) << "steps across";
    EXPECT_EQ(crossing.end, f.crossingEnd)
        << "x at the end of the crossing: " << bothFloats(crossing.end, f.crossingEnd);
    EXPECT_EQ(disc->y, f.top) << "the crossing keeps its height: " << bothFloats(disc->y, f.top);
    ASSERT_EQ(disc->state, Lowering);

    const Leg descent = stepsWhile(*disc, Lowering, &Disc::y, -1.0f);
    EXPECT_EQ(descent.steps, f.descentSteps) << "steps down";
    EXPECT_EQ(descent.end, f.lowest)
        << "lowest height of the descent: " << bothFloats(descent.end, f.lowest);
    EXPECT_EQ(disc->state, Resting) << "landed";
    EXPECT_EQ(disc->x, f.landingX) << "landed on the peg's x";
    EXPECT_EQ(disc->y, f.landingY) << "landed at the height of the top of its stack";
    EXPECT_EQ(disc->z, 0.0f) << "landed on the pegs' z";
    EXPECT_EQ(moveFinished, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FlightAtAKeySpeed, ::testing::ValuesIn(keySpeedFlights));

}  // namespace
