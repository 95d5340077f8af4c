// The savers' speed as a user writes it, on a command line or in a page's
// address: 1 is tarnel's starting speed.
#pragma once

#include <string>

constexpr double slowestSpeed = 0.5;
constexpr double fastestSpeed = 20.0;

enum class SpeedReading {
    InRange,
    NoNumber,    // not the whole text a decimal, or one beyond the largest double
    OutOfRange,  // a number outside slowestSpeed to fastestSpeed
};

struct SaverSpeed {
    double value = 1.0;  // the speed read, where it is in range
    SpeedReading reading = SpeedReading::InRange;
};

// The whole text as a speed: a decimal, read to the nearest double as the C
// library's strtod reads it, in the range. A sign or none, digits with one
// point among them or none, an exponent (e or E, a sign or none, digits) or
// none; no blanks, no hexadecimal, no infinity or NaN.
SaverSpeed readSpeed(const std::string& text);
