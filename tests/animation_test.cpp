#include "animation/animation.h"

#include "test_support.h"

namespace {

using Flight = PuzzleTest;

// Ticks while the flying disc stays in the given state, checking that each
// tick moves it by exactly one float step along the leg; returns the count.
int stepsWhile(const Disc& disc, FlightState state, float Disc::*axis, float direction) {
    int steps = 0;
    while (disc.state == state && steps < 100000) {
        const float before = disc.*axis;
        animationTick();
        if (disc.state != state) break;
        EXPECT_EQ(disc.*axis, before + direction * speed) << "step " << steps + 1;
        ++steps;
    }
    return steps;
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

    EXPECT_EQ(1 + stepsWhile(red, Lifting, &Disc::y, 1.0f), 80);
    // The last rising step's tick was a turn: no motion in it.
    EXPECT_EQ(red.y, 20.000030517578125f);
    EXPECT_EQ(red.x, -10.0f);
    EXPECT_EQ(red.state, MovingRight);

    EXPECT_EQ(stepsWhile(red, MovingRight, &Disc::x, 1.0f), 100);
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
        if (red.y > highest) highest = red.y;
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

}  // namespace
