#include "saver/loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <ratio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "saver/pacing.h"
#include "saver/speed.h"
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

// The frames that tick among frames shown at the given times, in
// milliseconds from the first: their numbers, from 0.
std::vector<int> tickingFrames(const std::vector<double>& shownAt) {
    TickPace pace{};
    const FrameClock::time_point first = FrameClock::time_point{} + std::chrono::hours(1);
    std::vector<int> ticking;
    for (std::size_t frame = 0; frame < shownAt.size(); ++frame) {
        const std::chrono::duration<double, std::milli> since(shownAt[frame]);
        if (frameTicks(first + std::chrono::duration_cast<FrameClock::duration>(since), pace)) {
            ticking.push_back(static_cast<int>(frame));
        }
    }
    return ticking;
}

// count frames of a display of hertz frames a second, each offset from its
// place by the next of wobble's milliseconds in turn, and late by late
// milliseconds from frame lateFrom on.
std::vector<double> display(double hertz, int count, const std::vector<double>& wobble = {0},
                            int lateFrom = -1, double late = 0) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(count));
    for (int frame = 0; frame < count; ++frame) {
        times.push_back(1000.0 * frame / hertz + wobble[frame % wobble.size()] +
                        (lateFrom >= 0 && frame >= lateFrom ? late : 0));
    }
    return times;
}

// count frames in whole milliseconds, as WebKit gives them, the first at 0
// and each the next of apart's milliseconds in turn after the one before.
std::vector<double> wholeMilliseconds(const std::vector<int>& apart, int count) {
    std::vector<double> times;
    double time = 0;
    for (int frame = 0; frame < count; ++frame) {
        times.push_back(time);
        time += apart[static_cast<std::size_t>(frame) % apart.size()];
    }
    return times;
}

TEST(FramePace, ADisplayOfItsOwnPaceTicksOnAtMostSixtyFramesASecondEvenly) {
    struct Case {
        const char* what;
        std::vector<double> shownAt;
        int ticks;  // over the whole run
        int fewestFramesApart, mostFramesApart;
    };
    const std::vector<Case> cases = {
        {"60 Hz: every frame", display(60, 120), 120, 1, 1},
        {"60 Hz, each frame up to 2 ms off its place", display(60, 120, {0, 2, -2, 1.5, -1}), 120,
         1, 1},
        {"120 Hz: every other frame", display(120, 240), 120, 2, 2},
        {"120 Hz, each frame up to 1 ms off", display(120, 240, {0, 1, -1, 0.5}), 120, 2, 2},
        // 2.4 frames a tick: two or three apart, never four or one.
        {"144 Hz: 60 of its frames a second", display(144, 288), 120, 2, 3},
        {"240 Hz: every fourth", display(240, 480), 120, 4, 4},
        {"30 Hz: every frame, none made up", display(30, 60), 60, 1, 1},
        // A little faster than 60 Hz: 10 s of frames, 9,984 ms from the
        // first to the last, hold 600 ticks, one every 16.67 ms from the
        // first frame (the 600th due at 9,983 ms); one frame in 61 skipped.
        {"61 Hz: 60 of its frames a second", display(61, 610), 600, 1, 2},
        // WebKit's frames: whole milliseconds wavering from 14 to 20 ms
        // apart, 16.4 on average; the last of 610 at 9,998 ms, where the
        // 600th tick falls due at 9,983 ms and the 601st at 10,000.
        {"whole milliseconds, 14 to 20 apart",
         wholeMilliseconds({16, 16, 17, 16, 14, 20, 16, 17, 16, 16, 18, 15}, 610), 600, 1, 2},
    };
    for (const Case& c : cases) {
        const std::vector<int> ticking = tickingFrames(c.shownAt);
        EXPECT_EQ(static_cast<int>(ticking.size()), c.ticks) << c.what;
        ASSERT_FALSE(ticking.empty()) << c.what;
        EXPECT_EQ(ticking.front(), 0) << c.what << ": the first frame ticks";
        for (std::size_t i = 1; i < ticking.size(); ++i) {
            const int apart = ticking[i] - ticking[i - 1];
            EXPECT_TRUE(apart >= c.fewestFramesApart && apart <= c.mostFramesApart)
                << c.what << ": frames " << ticking[i - 1] << " and " << ticking[i] << " tick, "
                << apart << " apart";
        }
    }
}

TEST(FramePace, ALateFrameIsNotMadeUpFor) {
    // At 120 Hz, frame 51 and all after it come 3, 6 or 50 ms late. The
    // ticks do not catch up: never on two frames in a row, 8.3 ms apart, and
    // no more than 60 in the second from the late frame on.
    for (const double late : {3.0, 6.0, 50.0}) {
        const std::vector<double> shownAt = display(120, 240, {0}, 51, late);
        const std::vector<int> ticking = tickingFrames(shownAt);
        int inTheSecondAfter = 0;
        for (std::size_t i = 0; i < ticking.size(); ++i) {
            const double at = shownAt[static_cast<std::size_t>(ticking[i])];
            if (at >= shownAt[51] && at < shownAt[51] + 1000) ++inTheSecondAfter;
            if (i == 0) continue;
            EXPECT_GT(at - shownAt[static_cast<std::size_t>(ticking[i - 1])], 1000.0 / 120 + 0.01)
                << late << " ms late from frame 51: frames " << ticking[i - 1] << " and "
                << ticking[i] << " tick, one 120 Hz frame apart";
        }
        EXPECT_LE(inTheSecondAfter, 60) << late << " ms late from frame 51: ticks made up";
    }
    // At 60 Hz a missed frame is missed: the next frame ticks once.
    std::vector<double> missing = display(60, 120);
    missing.erase(missing.begin() + 60);
    EXPECT_EQ(tickingFrames(missing).size(), 119U) << "every frame but the one missed, once";
    // A frame 10 ms late ticks; the next, on time 6.7 ms after it, does not.
    std::vector<double> oneLate = display(60, 120);
    oneLate[60] += 10;
    const std::vector<int> ticking = tickingFrames(oneLate);
    EXPECT_EQ(ticking.size(), 119U) << "60 Hz, frame 60 10 ms late: every frame but one ticks";
    EXPECT_TRUE(std::find(ticking.begin(), ticking.end(), 61) == ticking.end())
        << "60 Hz, frame 60 10 ms late: frame 61, 6.7 ms after it, ticks";
}

// A speed as written, how it reads and, where it is in the range, the
// double it reads as: the one nearest to the decimal, the nearer even one
// where it is halfway, as the C library's strtod gives. Each worked out by
// hand, in hexadecimal: the significand's 52 bits after the point, and the
// power of two.
struct WrittenSpeed {
    std::string text;
    SpeedReading reading;
    double value;
};

const char* described(SpeedReading reading) {
    switch (reading) {
    case SpeedReading::InRange: return "in the range";
    case SpeedReading::NoNumber: return "no number";
    case SpeedReading::OutOfRange: return "out of the range";
    }
    return "unknown";
}

// 1 + 2^-53, halfway between 1 and the next double, 1 + 2^-52, written out
// whole: 2^-53 is 5^53 / 10^53.
const std::string halfwayAboveOne = "1.00000000000000011102230246251565404236316680908203125";
// Far more digits than a double or a point halfway between two could have.
const std::string manyZeros(900, '0');

TEST(SpeedText, ReadsAsTheNearestDoubleInTheRangeOrSaysWhatItIs) {
    constexpr SpeedReading in = SpeedReading::InRange;
    constexpr SpeedReading none = SpeedReading::NoNumber;
    constexpr SpeedReading out = SpeedReading::OutOfRange;
    const WrittenSpeed speeds[] = {
        {"1", in, 1.0},
        {"0.5", in, 0.5},
        {"20", in, 20.0},
        {"+2", in, 2.0},
        {".5", in, 0.5},
        {"5.", in, 5.0},
        {"0000.50000", in, 0.5},
        {"1e1", in, 10.0},
        {"1E+1", in, 10.0},
        {"15e-1", in, 1.5},
        {"0.015e2", in, 1.5},
        // 3.3 is 1.65 × 2; 0.65 in hexadecimal is 0.a666..., the 14th
        // digit a 6, below half: rounded down.
        {"3.3", in, 0x1.a666666666666p+1},
        // 19.9 is 1.24375 × 16: 0.24375 is 0.3e666..., rounded down.
        {"19.9", in, 0x1.3e66666666666p+4},
        // At the half the even one, 1; past it or short of it by a last
        // digit, the nearer one.
        {halfwayAboveOne, in, 1.0},
        {"1.00000000000000011102230246251565404236316680908203126", in, 0x1.0000000000001p+0},
        {"1.00000000000000011102230246251565404236316680908203124", in, 1.0},
        // 1 + 3 × 2^-53: halfway between 1 + 2^-52 and 1 + 2^-51, the even one.
        {"1.00000000000000033306690738754696212708950042724609375", in, 0x1.0000000000002p+0},
        // The half, then nothing but zeros; then a 1 after 900 zeros.
        {halfwayAboveOne + manyZeros, in, 1.0},
        {halfwayAboveOne + manyZeros + "1", in, 0x1.0000000000001p+0},
        {"5" + manyZeros + "e-900", in, 5.0},
        {"0." + manyZeros + "2e901", in, 2.0},
        // Next to the ends of the range: below 0.5 by less than half the
        // step down to the next double, 2^-54, is 0.5; by more, below it.
        {"0.49999999999999999999", in, 0.5},
        {"0.49999999999999997", out, 0.0},
        {"20.000000000000000001", in, 20.0},
        // Above 20 by more than half its step, 2^-48, which is 3.6e-15.
        {"20.000000000000004", out, 0.0},
        {"0.49", out, 0.0},
        {"20.01", out, 0.0},
        {"0", out, 0.0},
        {"-0", out, 0.0},
        {"-1", out, 0.0},
        {"1e-400", out, 0.0},
        {"1e-99999999999999999999", out, 0.0},
        {"0e99999999999999999999", out, 0.0},
        // The largest double, and above the half past it, where strtod's
        // answer is infinity: (2^1024 - 2^970) is 1.7976931348623158079e308.
        {"1.7976931348623157e308", out, 0.0},
        {"1.7976931348623159e308", none, 0.0},
        {"1e309", none, 0.0},
        {"1e99999999999999999999", none, 0.0},
        // No decimal: none of strtod's other forms, nothing round it.
        {"", none, 0.0},
        {"abc", none, 0.0},
        {".", none, 0.0},
        {"e1", none, 0.0},
        {"1e", none, 0.0},
        {"1e+", none, 0.0},
        {"1.5.2", none, 0.0},
        {"1,5", none, 0.0},
        {"--1", none, 0.0},
        {"+-1", none, 0.0},
        {"1e1.5", none, 0.0},
        {"0x10", none, 0.0},
        {"0x1p3", none, 0.0},
        {"inf", none, 0.0},
        {"nan", none, 0.0},
        {" 2", none, 0.0},
        {"2 ", none, 0.0},
        {"\v2", none, 0.0},
        {"\r2", none, 0.0},
        {std::string("2\0", 2), none, 0.0},
    };
    for (const WrittenSpeed& written : speeds) {
        const SaverSpeed read = readSpeed(written.text);
        const std::string shown =
            written.text.size() > 60 ? written.text.substr(0, 60) + "..." : written.text;
        EXPECT_STREQ(described(read.reading), described(written.reading)) << "'" << shown << "'";
        if (written.reading != SpeedReading::InRange) continue;
        std::ostringstream values;
        values << std::hexfloat << read.value << ", not " << written.value;
        EXPECT_EQ(read.value, written.value) << "'" << shown << "' reads as " << values.str();
    }
}

}  // namespace
