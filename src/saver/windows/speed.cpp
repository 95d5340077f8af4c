#include "saver/windows/speed.h"

#include <charconv>
#include <cmath>
#include <string>

double speedFromText(const std::string& text) {
    // Digits and points only, as the Settings write it: no exponent, no
    // comma, no space, no sign, no hexadecimal. The rest is the savers' own
    // reading of a speed: the whole text one number, in the range.
    if (text.find_first_not_of("0123456789.") != std::string::npos) return usualSpeed;
    const SaverSpeed speed = readSpeed(text);
    return speed.reading == SpeedReading::InRange ? speed.value : usualSpeed;
}

std::string textOfSpeed(double speed) {
    // Room for any double's shortest form.
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, speed).ptr};
}

int stepOfSpeed(double speed) {
    return static_cast<int>(std::lround(speed * stepsPerUnit));
}

double speedOfStep(int step) {
    return static_cast<double>(step) / stepsPerUnit;
}
