// The program's keys and window as a user meets them: the first frame, a whole
// solve, a reset in flight, the eye keys, keys that mean nothing, resizing and
// closing. Where things should appear is worked out from the program's camera.

// WIFEXITED and its kin, which glibc defines in a header of its own.
#include <sys/wait.h>  // IWYU pragma: keep

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "camera.h"
#include "frame.h"
#include "layout_checks.h"
#include "scene.h"
#include "vec3.h"
#include "window_fixture.h"
#include "x_session.h"

namespace {

// Enough presses of j to solve in seconds, slow enough to watch each flight.
constexpr int fastSolve = 30;

TEST_F(TarnelWindow, FirstFrameShowsTheWholeStackOnTheLeftPeg) {
    EXPECT_EQ(stackMismatch(grabFrame(), 0), "");
}

// A user sees the window on the screen as the program drew it: under weston,
// once its compositor has put the window on its output.
TEST_F(TarnelWindow, ScreenShowsTheWindowAsDrawn) {
    Frame shown;
    const ::testing::AssertionResult same = awaitFrame(
        [&](const Frame& drawn) {
            shown = program().grabShown();
            return shown == drawn ? ""
                                  : "the screen shows the window otherwise than the program drew "
                                    "it";
        },
        keyTimeout);
    EXPECT_TRUE(same) << (same ? ""
                               : saveScreenshot(shown, "the screen where the window is") +
                                     saveScreenshot(program().grabShown(100),
                                                    "the screen around the window"));
}

TEST_F(TarnelWindow, SolveEndsWithTheStackOnTheRightPegLeavingNoTrail) {
    type(letter('j'), fastSolve);
    const Frame start = grabFrame();
    type(letter('s'));
    ASSERT_TRUE(awaitChange(start, keyTimeout)) << "s did not start the solve";
    ASSERT_TRUE(awaitSolveBegun()) << "s did not start the solve";
    // Only the lower-case r resets: this one must not stop the solve.
    type(letter('R'));
    std::string trail;
    const auto solved = awaitSolveProgress([&](const Frame& frame) {
        // A trail ends the wait at once; the check below reports it.
        trail = flightTrail(frame);
        return trail.empty() ? stackMismatch(frame, 2) : "";
    });
    ASSERT_EQ(trail, "");
    ASSERT_TRUE(solved);
    EXPECT_TRUE(staysStill()) << "something moves after the solve";
}

TEST_F(TarnelWindow, ResetInFlightBringsTheStackBackAndWaitsForStart) {
    type(letter('j'), fastSolve / 3);
    type(letter('s'));
    ASSERT_TRUE(awaitSolveBegun()) << "s did not start the solve";
    // The second ring to move is orange: once any other than red is in the
    // air, the solve is well under way.
    ASSERT_TRUE(awaitSolveProgress([](const Frame& frame) {
        const View view{startingEye, frame.width, frame.height};
        const auto colours = colouredIn(frame, flightBand(view)).colours;
        const bool onlyRed = std::all_of(colours.begin(), colours.end(),
                                         [](Colour colour) { return colour == Colour::Red; });
        return onlyRed ? "no ring but red in flight yet" : "";
    }));
    type(letter('r'));
    ASSERT_TRUE(awaitStack(0, keyTimeout));
    EXPECT_TRUE(staysStill()) << "the solve went on after the reset";
    const Frame reset = grabFrame();
    type(letter('s'));
    EXPECT_TRUE(awaitChange(reset, keyTimeout)) << "s did not start the solve again";
}

struct EyeKey {
    char key, opposite;
    Vec3 step;  // how far one press moves the eye
};

TEST_F(TarnelWindow, EyeKeysMoveTheViewAndTheirOppositesBringItBack) {
    const EyeKey eyeKeys[] = {{'x', 'X', {1, 0, 0}}, {'X', 'x', {-1, 0, 0}},
                              {'y', 'Y', {0, 1, 0}}, {'Y', 'y', {0, -1, 0}},
                              {'z', 'Z', {0, 0, 1}}, {'Z', 'z', {0, 0, -1}}};
    // Several presses, so a step the wrong way or of the wrong size shows.
    const int presses = 5;
    const Frame start = grabFrame();
    for (const EyeKey& eyeKey : eyeKeys) {
        SCOPED_TRACE(std::string("key ") + eyeKey.key);
        type(letter(eyeKey.key), presses);
        EXPECT_TRUE(awaitStack(0, keyTimeout, startingEye + double(presses) * eyeKey.step));
        type(letter(eyeKey.opposite), presses);
        ASSERT_TRUE(awaitSame(start, keyTimeout)) << "the opposite key did not undo it";
    }
}

// A letter's case is the one the keyboard gives, from Caps Lock as from Shift.
TEST_F(TarnelWindow, CapsLockMakesALetterUpperCase) {
    // Several presses, so that a step the wrong way shows.
    const int presses = 5;
    const Frame start = grabFrame();
    type(capsLock);
    type(letter('x'), presses);
    const auto left = awaitStack(0, keyTimeout, startingEye + Vec3{-presses, 0, 0});
    type(capsLock);
    ASSERT_TRUE(left) << "x under Caps Lock did not move the eye left, as X does";
    type(letter('x'), presses);
    EXPECT_TRUE(awaitSame(start, keyTimeout)) << "x with Caps Lock off again did not move it back";
}

TEST_F(TarnelWindow, OtherKeysChangeNothing) {
    const Key ignored[] = {letter('S'), letter('J'), letter('K'), letter('R'), space, escape};
    const Frame start = grabFrame();
    type(letter('x'));
    ASSERT_TRUE(awaitChange(start, keyTimeout));
    const Frame moved = grabFrame();
    type(letter('X'));
    ASSERT_TRUE(awaitSame(start, keyTimeout));
    for (const Key& key : ignored) {
        SCOPED_TRACE("key " + key.name);
        type(key);
        // Keys are handled in order: once x shows, the key before it has been too.
        type(letter('x'));
        EXPECT_TRUE(awaitSame(moved, keyTimeout));
        type(letter('X'));
        EXPECT_TRUE(awaitSame(start, keyTimeout));
        ASSERT_TRUE(program().running());
    }
    EXPECT_TRUE(staysStill()) << "one of the keys started something";
}

TEST_F(TarnelWindow, ResizedWindowIsDrawnForItsNewShape) {
    program().resize(1024, 512);
    EXPECT_TRUE(awaitStack(0, keyTimeout));
    program().resize(1024, 1);
    EXPECT_TRUE(awaitFrame(
        [](const Frame& frame) {
            return frame.width == 1024 && frame.height == 1 ? "" : "not 1024 × 1 yet";
        },
        keyTimeout));
    ASSERT_TRUE(program().running());
    program().resize(512, 512);
    EXPECT_TRUE(awaitStack(0, keyTimeout));
    EXPECT_TRUE(program().running());
}

TEST_F(TarnelWindow, CloseRequestEndsTheProgramMidSolve) {
    const Frame start = grabFrame();
    type(letter('s'));
    ASSERT_TRUE(awaitChange(start, keyTimeout));
    const std::optional<int> status = program().close();
    if (!status) FAIL() << "the program did not end on the close request";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
}

}  // namespace
