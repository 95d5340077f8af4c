// The program's state as it is at load, before any set-up or key has written
// it. This program has no fixture and one test, so nothing runs before these
// reads but the program's own initialisation.
#include <gtest/gtest.h>

#include "puzzle/puzzle.h"
#include "shell/camera.h"
#include "test_support.h"

namespace {

void expectTheCameraAtItsStart() {
    EXPECT_EQ(eyeX, 0.0);
    EXPECT_EQ(eyeY, 25.0);
    EXPECT_EQ(eyeZ, 30.0);
    EXPECT_EQ(centerX, 0.0);
    EXPECT_EQ(centerY, 0.0);
    EXPECT_EQ(centerZ, -10.0);
    EXPECT_EQ(upX, 0.0);
    EXPECT_EQ(upY, 1.0);
    EXPECT_EQ(upZ, 0.0);
}

TEST(AtLoad, TheStateBeforeAnythingWritesItAndTheStartBuiltOnIt) {
    {
        SCOPED_TRACE("at load");
        EXPECT_EQ(speed, 0.1f) << "the float nearest 0.1";
        EXPECT_EQ(liftHeight, 20.0f);
        EXPECT_EQ(awaitingStart, 1) << "the solve must wait for the start key";
        EXPECT_EQ(moveFinished, 1);
        EXPECT_EQ(smallPeg, 0);
        EXPECT_FALSE(otherMoveNext);
        expectTheCameraAtItsStart();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(pegs[i], nullptr) << "peg " << i << " built early";
    }

    // What init builds on that: the pegs, then the starting position.
    createPegs();
    resetPuzzle();
    SCOPED_TRACE("after building the pegs and resetting");
    expectPegsInARow();
    expectFullStackOn(0);
    EXPECT_EQ(awaitingStart, 1);
    EXPECT_EQ(moveFinished, 1);
    EXPECT_EQ(smallPeg, 0);
    EXPECT_FALSE(otherMoveNext);
    EXPECT_EQ(speed, 0.1f) << "the reset leaves the speed alone";
    expectTheCameraAtItsStart();
}

}  // namespace
