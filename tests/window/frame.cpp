#include "frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "camera.h"
#include "scene.h"

Colour classify(Rgb pixel) {
    const int high = std::max({pixel.r, pixel.g, pixel.b});
    const int low = std::min({pixel.r, pixel.g, pixel.b});
    if (high < 8) return Colour::Black;
    if (high - low <= 4 + high / 10) return Colour::Grey;
    for (const Ring& ring : stack) {
        const double tolerance = 0.2;
        if (std::abs(pixel.r / double(high) - ring.tint.r) < tolerance &&
            std::abs(pixel.g / double(high) - ring.tint.g) < tolerance &&
            std::abs(pixel.b / double(high) - ring.tint.b) < tolerance) {
            return ring.colour;
        }
    }
    return Colour::Other;
}

bool isColoured(Colour colour) {
    return colour != Colour::Black && colour != Colour::Grey;
}

std::string describe(Pixel p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string describeColour(Rgb colour) {
    return "rgb(" + std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " +
           std::to_string(colour.b) + ")";
}
