#include "saver/x11/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/loop.h"
#include "saver/speed.h"
#include "test_support.h"

namespace {

// An accepted input and all that must be read from it. The window id is 0 in each row that draws
// in its own window or the root.
struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* saverWindow;  // XSCREENSAVER_WINDOW, or null for none
    DrawingTarget target;
    unsigned long windowId;
    // A multiple of the starting speed, 1.0 where no option sets it. The values used are exact in
    // binary, so they can be compared with ==.
    double speed;
};

TEST(SaverOptions, NameWhereToDrawAndHowFast) {
    // The rows fix the precedence: a window id option beats XSCREENSAVER_WINDOW, which beats
    // -root. They also fix both speed limits, 0.5 and 20, as allowed values.
    const Case cases[] = {
        {"nothing: a window of its own", {}, nullptr, DrawingTarget::OwnWindow, 0, 1.0},
        {"-root", {"-root"}, nullptr, DrawingTarget::RootWindow, 0, 1.0},
        {"--root, as xscreensaver writes it",
         {"--root"},
         nullptr,
         DrawingTarget::RootWindow,
         0,
         1.0},
        {"XSCREENSAVER_WINDOW in hex", {}, "0x60000C", DrawingTarget::GivenWindow, 0x60000C, 1.0},
        {"XSCREENSAVER_WINDOW in capital hex", {}, "0X3A", DrawingTarget::GivenWindow, 0x3A, 1.0},
        {"XSCREENSAVER_WINDOW in decimal", {}, "6291468", DrawingTarget::GivenWindow, 6291468, 1.0},
        {"XSCREENSAVER_WINDOW over --root",
         {"--root"},
         "0x400001",
         DrawingTarget::GivenWindow,
         0x400001,
         1.0},
        {"an empty XSCREENSAVER_WINDOW names none",
         {"-root"},
         "",
         DrawingTarget::RootWindow,
         0,
         1.0},
        {"-window-id",
         {"-window-id", "0x200007"},
         nullptr,
         DrawingTarget::GivenWindow,
         0x200007,
         1.0},
        {"--window-id over XSCREENSAVER_WINDOW",
         {"--window-id", "77"},
         "0x60000C",
         DrawingTarget::GivenWindow,
         77,
         1.0},
        {"the largest X id",
         {"-window-id", "0xffffffff"},
         nullptr,
         DrawingTarget::GivenWindow,
         0xFFFFFFFFUL,
         1.0},
        {"-speed", {"-speed", "2.5"}, nullptr, DrawingTarget::OwnWindow, 0, 2.5},
        {"--speed at the slowest", {"--speed", "0.5"}, nullptr, DrawingTarget::OwnWindow, 0, 0.5},
        {"-speed at the fastest, with -root",
         {"-root", "-speed", "20"},
         nullptr,
         DrawingTarget::RootWindow,
         0,
         20.0},
    };
    for (const Case& c : cases) {
        const SaverOptions options = readSaverOptions(c.arguments, c.saverWindow);
        EXPECT_EQ(options.problem, "") << c.what;
        EXPECT_EQ(options.target, c.target) << c.what;
        EXPECT_EQ(options.windowId, c.windowId) << c.what;
        EXPECT_EQ(options.speed, c.speed) << c.what;
    }
}

struct Refusal {
    std::vector<std::string> arguments;
    const char* saverWindow;
    // The whole message, which repeats the option with as many dashes as were typed.
    const char* problem;
};

TEST(SaverOptions, RefuseBadInputNamingIt) {
    // Text that is no finite number is quoted back, while a number out of range is printed without
    // quotes. Ids must be 1 to 0xffffffff with nothing after them, so 0x100000000 fails by one and
    // a trailing space is refused. A bad XSCREENSAVER_WINDOW is an error even when -root is given.
    const Refusal cases[] = {
        {{"-fast"}, nullptr, "unknown option '-fast'"},
        {{"root"}, nullptr, "unknown option 'root'"},
        {{"---root"}, nullptr, "unknown option '---root'"},
        {{"-speed"}, nullptr, "-speed needs a value"},
        {{"--window-id"}, nullptr, "--window-id needs a value"},
        {{"-speed", "fast"}, nullptr, "the speed 'fast' is no number"},
        {{"-speed", "2x"}, nullptr, "the speed '2x' is no number"},
        {{"-speed", " 2"}, nullptr, "the speed ' 2' is no number"},
        {{"-speed", "nan"}, nullptr, "the speed 'nan' is no number"},
        {{"-speed", "inf"}, nullptr, "the speed 'inf' is no number"},
        {{"-speed", "0.49"}, nullptr, "the speed 0.49 is outside 0.5 to 20"},
        {{"-speed", "20.5"}, nullptr, "the speed 20.5 is outside 0.5 to 20"},
        {{"-speed", "-1"}, nullptr, "the speed -1 is outside 0.5 to 20"},
        {{"-window-id", "window"}, nullptr, "-window-id 'window' is no window id"},
        {{"-window-id", "0x"}, nullptr, "-window-id '0x' is no window id"},
        {{"-window-id", "0x12g"}, nullptr, "-window-id '0x12g' is no window id"},
        {{"-window-id", "-5"}, nullptr, "-window-id '-5' is no window id"},
        {{"-window-id", "0"}, nullptr, "-window-id '0' is no window id"},
        {{"-window-id", "0x100000000"}, nullptr, "-window-id '0x100000000' is no window id"},
        {{"-window-id", "99999999999999999999999"},
         nullptr,
         "-window-id '99999999999999999999999' is no window id"},
        {{}, "0x60000C ", "XSCREENSAVER_WINDOW '0x60000C ' is no window id"},
        {{"-root"}, "screen", "XSCREENSAVER_WINDOW 'screen' is no window id"},
    };
    for (const Refusal& c : cases) {
        // Only the message is compared; what the other fields hold after a refusal is left open.
        EXPECT_EQ(readSaverOptions(c.arguments, c.saverWindow).problem, c.problem)
            << "for " << testing::PrintToString(c.arguments);
    }
}

using SaverSpeed = PuzzleTest;

// The ticks of a whole solve, from the first rest's end to the last landing.
long solveLength(float flightSpeed) {
    startSaver(flightSpeed);
    // Counting starts once the phase is Solving, so the first rest is left out.
    long ticks = 0;
    while (saverPhase != Solving) saverTick();
    // The cap ends a solve that never finishes; the 1000000 returned then fails the caller's upper
    // limit.
    while (saverPhase == Solving && ticks < 1000000) {
        saverTick();
        ++ticks;
    }
    return ticks;
}

TEST_F(SaverSpeed, OneIsTarnelsStartingSpeedAndTheFastestSolvesInUnderHalfAMinute) {
    EXPECT_EQ(flightSpeed(1.0), speedAtLoad());
    EXPECT_EQ(flightSpeed(0.5), 0.05f) << "the slowest is half the starting speed";
    // At 60 frames a second, half a minute is 1800 frames.
    const long fastest = solveLength(flightSpeed(fastestSpeed));
    EXPECT_LT(fastest, 1800) << "the fastest speed's solve takes "
                             << static_cast<double>(fastest) / 60.0 << " s";
    EXPECT_GT(fastest, 27584 / 20) << "the flights at 20 times the speed, and their turns";
}

}  // namespace
