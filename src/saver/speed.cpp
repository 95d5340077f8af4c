#include "saver/speed.h"

#include <cmath>
#include <cstdlib>
#include <string>

SaverSpeed readSpeed(const std::string& text) {
    SaverSpeed speed;
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) {
        speed.reading = SpeedReading::NoNumber;
        return speed;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // NaN and the infinities are no number; NaN is in no range either.
    if (*end != '\0' || !std::isfinite(value)) {
        speed.reading = SpeedReading::NoNumber;
    } else if (value < slowestSpeed || value > fastestSpeed) {
        speed.reading = SpeedReading::OutOfRange;
    } else {
        speed.value = value;
    }
    return speed;
}
