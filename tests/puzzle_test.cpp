/*
 * Checks the puzzle's rules on its shared state alone, with nothing drawn and no disc flown. Each
 * test starts from the full stack on peg 0, changes it through moveBetween and resetPuzzle, and
 * reads the result back from pegs and the global flags. A move changes a disc's owner at once and
 * only sets its target, so tests can chain moves without waiting for a flight.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "puzzle/puzzle.h"

namespace {

using PegsAndDiscs = PuzzleTest;

TEST_F(PegsAndDiscs, PegsStandInARowAlongX) {
    expectPegsInARow();
}

TEST_F(PegsAndDiscs, StartingPositionIsTheFullStackOnTheLeftPeg) {
    expectFullStackOn(0);
    struct Expected {
        float r, g, b, radius;
    };
    // From the bottom disc up, each radius is 0.375 smaller: 3 - 5 * 0.375 = 1.125 for the top
    // one. These values are exact in binary, so EXPECT_EQ needs no tolerance.
    const Expected table[discCount] = {
        {1.0f, 0.0f, 1.0f, 3.0f},   {0.0f, 0.0f, 1.0f, 2.625f}, {0.0f, 1.0f, 0.0f, 2.25f},
        {1.0f, 1.0f, 0.0f, 1.875f}, {1.0f, 0.5f, 0.0f, 1.5f},   {1.0f, 0.0f, 0.0f, 1.125f},
    };
    for (std::size_t i = 0; i < discCount; ++i) {
        const Disc& disc = *pegs[0]->discs[i];
        EXPECT_EQ(disc.r, table[i].r) << "disc " << i + 1;
        EXPECT_EQ(disc.g, table[i].g) << "disc " << i + 1;
        EXPECT_EQ(disc.b, table[i].b) << "disc " << i + 1;
        EXPECT_EQ(disc.radius, table[i].radius) << "disc " << i + 1;
    }
    EXPECT_EQ(awaitingStart, 1);
    EXPECT_EQ(moveFinished, 1);
    EXPECT_EQ(smallPeg, 0);
    EXPECT_FALSE(otherMoveNext);
}

TEST_F(PegsAndDiscs, MovingTheTopDiscHandsItOverAndSetsItOff) {
    moveBetween(0, 1);
    ASSERT_EQ(pegs[0]->discs.size(), 5u);
    ASSERT_EQ(pegs[1]->discs.size(), 1u);
    const Disc& red = *pegs[1]->discs.back();
    EXPECT_EQ(discNumber(red), 6);
    EXPECT_EQ(red.state, Lifting);
    EXPECT_EQ(red.targetX, 0.0f);
    EXPECT_EQ(red.targetY, 2.0f);
    EXPECT_EQ(red.targetZ, 0.0f);
    // It is still drawn where it stood until the flight moves it.
    EXPECT_EQ(red.x, -10.0f);
    EXPECT_EQ(red.y, 12.0f);
    EXPECT_EQ(red.z, 0.0f);
    EXPECT_EQ(moveFinished, 0);
    // The others stay at rest where they were.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pegs[0]->discs[i]->state, Resting);
        // The disc at index i rests at 2 * i + 2, so the five left stand at 2 to 10, and red, at
        // index 5, stood at 12.
        EXPECT_EQ(pegs[0]->discs[i]->y, 2.0f * static_cast<float>(i) + 2.0f);
    }
}

TEST_F(PegsAndDiscs, MovedDiscIsAimedAtTheTopOfTheDestinationStack) {
    // red to 1, orange to 2, red onto orange: red must land at height 4, not
    // hang at its starting height 12.
    moveBetween(0, 1);
    moveBetween(0, 2);
    EXPECT_EQ(pegs[2]->discs.back()->targetY, 2.0f);
    moveBetween(1, 2);
    const Disc& red = *pegs[2]->discs.back();
    EXPECT_EQ(discNumber(red), 6);
    EXPECT_EQ(red.targetX, 10.0f);
    EXPECT_EQ(red.targetY, 4.0f);
}

TEST_F(PegsAndDiscs, ResetRebuildsTheStartFromAnyPosition) {
    moveBetween(0, 1);
    moveBetween(0, 2);
    moveBetween(1, 2);
    // Everything the reset must restore is first set away from its starting value, or a reset that
    // skipped it would still pass.
    smallPeg = 2;
    otherMoveNext = true;
    awaitingStart = 0;
    speed = 0.35f;

    resetPuzzle();

    expectFullStackOn(0);
    EXPECT_EQ(awaitingStart, 1);
    EXPECT_EQ(moveFinished, 1);
    EXPECT_EQ(smallPeg, 0);
    EXPECT_FALSE(otherMoveNext);
    EXPECT_EQ(speed, 0.35f) << "the speed survives a reset";
}

TEST_F(PegsAndDiscs, MovesAfterAResetNeverGrowAStack) {
    moveBetween(0, 1);
    resetPuzzle();
    // A vector that outgrows its capacity moves its storage, so an unchanged data() shows that no
    // push reallocated. The pointers are taken after the reset because that is the state under
    // test.
    const std::unique_ptr<Disc>* storage[3] = {pegs[0]->discs.data(), pegs[1]->discs.data(),
                                               pegs[2]->discs.data()};
    // Every disc onto peg 1, then every disc onto peg 2: each stack holds all six once.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < discCount; ++i) moveBetween(round, round + 1);
    }
    for (int p = 0; p < 3; ++p) EXPECT_EQ(pegs[p]->discs.data(), storage[p]) << "peg " << p;
}

TEST_F(PegsAndDiscs, ManyResetsKeepExactlySixDiscs) {
    for (int i = 0; i < 1000; ++i) {
        // The destination alternates between pegs 1 and 2, so the reset has to clear both.
        moveBetween(0, 1 + i % 2);
        resetPuzzle();
    }
    expectFullStackOn(0);
}

}  // namespace
