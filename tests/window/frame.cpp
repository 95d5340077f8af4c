#include "frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "camera.h"
#include "png_writer.h"
#include "scene.h"

Colour classify(Rgb pixel) {
    const int high = std::max({pixel.r, pixel.g, pixel.b});
    const int low = std::min({pixel.r, pixel.g, pixel.b});
    // Too dark for a reliable hue. Returning here also keeps the divisions by high below from
    // dividing by zero.
    if (high < 8) return Colour::Black;
    // The spread allowed for grey grows with brightness: at a high of 200 the channels may differ
    // by 4 + 20 = 24.
    if (high - low <= 4 + high / 10) return Colour::Grey;
    for (const Ring& ring : stack) {
        // Each channel is taken as a share of the brightest, so shading cancels out. The first
        // ring in stack order that fits wins.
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

std::string pixelMismatch(const Frame& frame, const Frame& expected) {
    // The sizes must agree first, because the loop reads both frames at the same positions and
    // at() does not check its bounds.
    if (frame.width != expected.width || frame.height != expected.height) {
        return "the picture is " + std::to_string(frame.width) + " × " +
               std::to_string(frame.height) + ", not " + std::to_string(expected.width) + " × " +
               std::to_string(expected.height);
    }
    int differing = 0;
    std::string first;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const Pixel p{x, y};
            if (frame.at(p) == expected.at(p)) continue;
            // Only the first difference in reading order is described; the rest are just counted.
            if (differing++ == 0) {
                first = "; the first at " + describe(p) + ": " + describeColour(frame.at(p)) +
                        " where the other has " + describeColour(expected.at(p));
            }
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ" + first;
}

Frame crop(const Frame& frame, Pixel corner, int width, int height) {
    // A window that went, or is not yet at its size, gives a smaller frame.
    if (corner.x < 0 || corner.y < 0 || corner.x + width > frame.width ||
        corner.y + height > frame.height) {
        return {};
    }
    Frame part;
    part.width = width;
    part.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            part.pixels.push_back(frame.at({corner.x + x, corner.y + y}));
        }
    }
    return part;
}

bool writePng(const std::string& path, const Frame& frame) {
    std::vector<std::uint8_t> rgb;
    for (const Rgb& p : frame.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
    return png::write(path, frame.width, frame.height, rgb);
}
