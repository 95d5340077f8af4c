#include "saver/windows/speed.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

double speedFromText(const std::string& text) {
    // Fixed notation only, and the whole text: no exponent, no comma, no
    // space, no sign. from_chars reads the C locale's point whatever the
    // program's locale is.
    double speed = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, speed, std::chars_format::fixed);
    // A NaN compares false both ways, an infinity is out of the range.
    if (error != std::errc() || stop != end || !(speed >= lowestSpeed && speed <= highestSpeed)) {
        return usualSpeed;
    }
    return speed;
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
