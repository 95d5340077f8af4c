// The Windows screen saver's speed as its settings keep it: the text in the
// registry, what a text that is no speed means, and the Settings slider's
// steps of 0.5.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "saver/windows/speed.h"

namespace {

struct Stored {
    std::string text;
    double speed;
};

void PrintTo(const Stored& row, std::ostream* out) {
    *out << "'" << row.text << "'";
}

class StoredSpeed : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredSpeed, IsFlownAsWrittenOrAsOneWhenItIsNoSpeed) {
    EXPECT_EQ(speedFromText(GetParam().text), GetParam().speed)
        << "the speed read from '" << GetParam().text << "'";
}

INSTANTIATE_TEST_SUITE_P(Registry, StoredSpeed,
                         ::testing::Values(
                             // Speeds, the ends of the range among them, and one between steps.
                             Stored{"1", 1}, Stored{"1.5", 1.5}, Stored{"20", 20},
                             Stored{"0.5", 0.5}, Stored{"3.3", 3.3}, Stored{"0.50", 0.5},
                             Stored{"020", 20}, Stored{"19.75", 19.75},
                             // No number, or not in the C locale's decimal notation.
                             Stored{"", 1}, Stored{"abc", 1}, Stored{"1,5", 1}, Stored{"nan", 1},
                             Stored{"NaN", 1}, Stored{"inf", 1}, Stored{"1e999", 1},
                             Stored{"1e1", 1}, Stored{"0x10", 1}, Stored{"1.5.2", 1},
                             Stored{".", 1}, Stored{"+2", 1}, Stored{" 2", 1}, Stored{"2 ", 1},
                             Stored{std::string("2\0", 2), 1}, Stored{"2x", 1},
                             // Outside 0.5 to 20.
                             Stored{"0.49", 1}, Stored{"0", 1}, Stored{"-1", 1}, Stored{"-0.5", 1},
                             Stored{"20.01", 1}, Stored{"21", 1}, Stored{"1000", 1}));

TEST(SpeedText, IsTheShortestDecimalAndReadsBackAsTheSameSpeedAtEveryStep) {
    EXPECT_EQ(textOfSpeed(1), "1");
    EXPECT_EQ(textOfSpeed(0.5), "0.5");
    EXPECT_EQ(textOfSpeed(1.5), "1.5");
    EXPECT_EQ(textOfSpeed(20), "20");
    for (int step = 1; step <= 40; ++step) {
        const double speed = step / 2.0;
        EXPECT_EQ(speedFromText(textOfSpeed(speed)), speed)
            << "the step " << step << " stored as '" << textOfSpeed(speed) << "'";
    }
}

// The slider's positions are the speed in halves: 1 to 40 for 0.5 to 20.
TEST(SpeedSlider, StandsAtTheStepNearestTheSpeed) {
    EXPECT_EQ(stepOfSpeed(slowestSpeed), 1) << "0.5";
    EXPECT_EQ(stepOfSpeed(fastestSpeed), 40) << "20";
    EXPECT_EQ(stepOfSpeed(usualSpeed), 2) << "1";
    EXPECT_EQ(stepOfSpeed(3.3), 7) << "3.3, nearest 3.5";
    EXPECT_EQ(stepOfSpeed(3.7), 7) << "3.7, nearest 3.5";
    EXPECT_EQ(stepOfSpeed(3.8), 8) << "3.8, nearest 4";
    EXPECT_EQ(stepOfSpeed(3.25), 7) << "3.25, half way, up to 3.5";
    EXPECT_EQ(speedOfStep(7), 3.5);
    EXPECT_EQ(speedOfStep(1), 0.5);
    EXPECT_EQ(speedOfStep(40), 20.0);
}

}  // namespace
