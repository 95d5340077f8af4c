#include "shell/keyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "shell/camera.h"
#include "shell/view.h"
#include "test_support.h"

namespace {

// The eye point as the program holds it at load. The first call reads it;
// that call comes from the first fixture's SetUp, before any test has moved it.
struct EyePoint {
    double x, y, z;
};

const EyePoint& eyeAtLoad() {
    static const EyePoint atLoad{eyeX, eyeY, eyeZ};
    return atLoad;
}

void putTheEyeBack() {
    eyeX = eyeAtLoad().x;
    eyeY = eyeAtLoad().y;
    eyeZ = eyeAtLoad().z;
}

// The program's state at start-up, with the eye where it is at load too.
class Keys : public PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        putTheEyeBack();
    }
};

void press(const char* keys) {
    for (const char* key = keys; *key != '\0'; ++key) handleKey(static_cast<unsigned char>(*key));
}

TEST_F(Keys, EyeKeysMoveTheEyeByOne) {
    struct Case {
        char key;
        double x, y, z;
    };
    const Case cases[] = {
        {'x', 1.0, 25.0, 30.0}, {'X', -1.0, 25.0, 30.0}, {'y', 0.0, 26.0, 30.0},
        {'Y', 0.0, 24.0, 30.0}, {'z', 0.0, 25.0, 31.0},  {'Z', 0.0, 25.0, 29.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        putTheEyeBack();
        const PuzzleSnapshot before = takeSnapshot();
        handleKey(static_cast<unsigned char>(c.key));
        EXPECT_EQ(eyeX, c.x);
        EXPECT_EQ(eyeY, c.y);
        EXPECT_EQ(eyeZ, c.z);
        EXPECT_TRUE(takeSnapshot() == before);
    }
}

TEST_F(Keys, TheEyeGoesAnywhere) {
    for (int i = 0; i < 100; ++i) press("Zy");
    EXPECT_EQ(eyeZ, -70.0);
    EXPECT_EQ(eyeY, 125.0);
    EXPECT_EQ(centerZ, -10.0) << "the eye passed the point it looks at";
}

TEST_F(Keys, SpeedStepsInDoubleAndStoresTheFloat) {
    handleKey('k');
    EXPECT_EQ(speed, 0.05f);
    handleKey('k');
    const float stalled = static_cast<float>(static_cast<double>(0.05f) - 0.05);
    EXPECT_EQ(speed, stalled);
    EXPECT_NEAR(speed, 7.45e-10, 0.01e-10);
    press("kkk");
    EXPECT_EQ(speed, stalled) << "below the step the slow-down does nothing";
    handleKey('j');
    EXPECT_EQ(speed, 0.05f);
    handleKey('j');
    EXPECT_EQ(speed, static_cast<float>(static_cast<double>(0.05f) + 0.05));
}

TEST_F(Keys, StalledSpeedHoldsTheFlightUntilSpedUp) {
    press("kks");
    for (int i = 0; i < 10000; ++i) animationTick();
    ASSERT_EQ(pegs[1]->discs.size(), 1u) << "only the first move began";
    const Disc& red = *pegs[1]->discs.back();
    EXPECT_EQ(red.state, Lifting);
    EXPECT_EQ(red.y, 12.0f);
    EXPECT_EQ(red.x, -10.0f);
    EXPECT_EQ(moveFinished, 0);

    handleKey('j');
    const std::vector<Move> moves = tickUntilSolved();
    EXPECT_EQ(moves.size(), 62u);
    expectFullStackOn(2);
}

TEST_F(Keys, StartOnlyStarts) {
    press("ss");
    EXPECT_EQ(awaitingStart, 0);
    std::vector<Move> moves = tickUntilSolved(1000);
    ASSERT_GT(moves.size(), 1u);
    handleKey('s');  // in the middle of the solve: no restart
    const std::vector<Move> rest = tickUntilSolved();
    moves.insert(moves.end(), rest.begin(), rest.end());
    EXPECT_EQ(moves.size(), 63u);
    expectFullStackOn(2);

    handleKey('s');  // after the solve: nothing
    const PuzzleSnapshot solved = takeSnapshot();
    for (int i = 0; i < 1000; ++i) animationTick();
    EXPECT_TRUE(takeSnapshot() == solved);

    press("rs");  // reset and start again: a whole new solve
    EXPECT_EQ(tickUntilSolved().size(), 63u);
    expectFullStackOn(2);
}

TEST_F(Keys, ResetKeyWorksInMidFlightAndKeepsSpeedAndEye) {
    press("jxs");
    for (int i = 0; i < 700; ++i) animationTick();
    ASSERT_NE(flyingDisc(), nullptr);
    const float fast = speed;
    handleKey('r');
    expectFullStackOn(0);
    EXPECT_EQ(awaitingStart, 1);
    EXPECT_EQ(moveFinished, 1);
    EXPECT_EQ(speed, fast);
    EXPECT_EQ(eyeX, 1.0);
}

TEST_F(Keys, EveryOtherKeyChangesNothing) {
    // Once at the start and once with a disc in flight.
    for (const bool inFlight : {false, true}) {
        SCOPED_TRACE(inFlight ? "in flight" : "at the start");
        if (inFlight) {
            handleKey('s');
            for (int i = 0; i < 50; ++i) animationTick();
        }
        for (int key = 0; key < 256; ++key) {
            if (key != 0 && std::strchr("xXyYzZjkrs", key) != nullptr) continue;
            // Every byte, those above 127 too, whatever the sign of a plain char.
            SCOPED_TRACE("key " + std::to_string(key));
            const PuzzleSnapshot before = takeSnapshot();
            handleKey(static_cast<unsigned char>(key));
            EXPECT_TRUE(takeSnapshot() == before);
            EXPECT_EQ(eyeX, 0.0);
            EXPECT_EQ(eyeY, 25.0);
            EXPECT_EQ(eyeZ, 30.0);
            // A key that moved the eye is reported once, not again by the next.
            putTheEyeBack();
        }
    }
}

// The projection's aspect ratio, width over height; a window with no height
// counts as one pixel high, so the ratio stays finite.
TEST(Reshape, AspectRatioIsWidthOverHeightAndFiniteWithoutHeight) {
    struct Case {
        int width, height;
        double aspect;
    };
    const Case cases[] = {
        {512, 512, 1.0},   {1024, 512, 2.0}, {512, 1024, 0.5}, {300, 400, 0.75}, {512, 1, 512.0},
        {1024, 0, 1024.0}, {1, 0, 1.0},      {0, 512, 0.0},    {0, 0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aspectRatio(c.width, c.height), c.aspect)
            << "a window of " << c.width << " x " << c.height << " pixels";
    }
}

// The first window: 512 logical pixels a side, times the desktop's scale,
// rounded; no larger than the screen's shorter side, at least one pixel; no
// scaling for a scale that is not a positive number.
TEST(FirstWindow, SideIs512TimesTheScaleRoundedWithinTheScreen) {
    struct Case {
        double scale;
        int screenWidth, screenHeight;
        int side;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1.0, 1280, 1024, 512},        {2.0, 2560, 1600, 1024},
        {1.5, 2560, 1600, 768},        {1.25, 2560, 1600, 640},
        {100.0 / 96, 2560, 1600, 533}, {101.0 / 96, 2560, 1600, 539},  // 538.67 rounds up
        {1.75, 1600, 2560, 896},       {2.0, 1280, 1024, 1024},
        {2.5, 1280, 1024, 1024},       {2.5, 1000, 3000, 1000},
        {100.0, 2560, 1600, 1600},     {infinity, 2560, 1600, 1600},
        {0.001, 2560, 1600, 1},        {0.0001, 2560, 1600, 1},  // 0.05 rounds to 0
        {0.0, 2560, 1600, 512},        {-2.0, 2560, 1600, 512},
        {-infinity, 2560, 1600, 512},  {std::nan(""), 2560, 1600, 512},
        {1.0, 400, 300, 300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scaledWindowSide(c.scale, c.screenWidth, c.screenHeight), c.side)
            << "a scale of " << c.scale << " on a screen of " << c.screenWidth << " x "
            << c.screenHeight;
    }
}

}  // namespace
