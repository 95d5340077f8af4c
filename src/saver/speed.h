// The savers' speed as a user writes it, on a command line or in a page's
// address: 1 is tarnel's starting speed.
#pragma once

#include <string>

constexpr double slowestSpeed = 0.5;
constexpr double fastestSpeed = 20.0;

enum class SpeedReading {
    InRange,
    NoNumber,    // not the whole text a finite number
    OutOfRange,  // a number outside slowestSpeed to fastestSpeed
};

struct SaverSpeed {
    double value = 1.0;  // the speed read, where it is in range
    SpeedReading reading = SpeedReading::InRange;
};

// The whole text as a speed: a finite number, no blanks, in the range.
SaverSpeed readSpeed(const std::string& text);
