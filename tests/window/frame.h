// A picture of the window as read back from the X server, and how a pixel's
// hue names the part of the scene it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "camera.h"
#include "scene.h"

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    bool empty() const { return pixels.empty(); }
    bool contains(Pixel p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
    Rgb at(Pixel p) const { return pixels[static_cast<std::size_t>(p.y) * width + p.x]; }
    bool operator==(const Frame& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// Lit or in shadow a surface keeps its hue, so a pixel is judged by its
// channels relative to the brightest one.
Colour classify(Rgb pixel);

bool isColoured(Colour colour);

// Writes the frame to a PNG file; false when it cannot.
bool writePng(const std::string& path, const Frame& frame);

std::string describe(Pixel p);
std::string describeColour(Rgb colour);

// How the frame differs from the expected one, pixel by pixel; empty when not
// at all.
std::string pixelMismatch(const Frame& frame, const Frame& expected);

// The part of the frame of the given width and height whose top left corner
// is at the given pixel; an empty frame when that part does not lie inside.
Frame crop(const Frame& frame, Pixel corner, int width, int height);
