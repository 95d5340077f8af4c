// Checks of where things are in a picture, judged by hue at points projected
// through the camera: the stack on its peg, bare pegs, a clear flight height.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "camera.h"
#include "frame.h"

// Columns [left, right) and rows [top, bottom), clipped to the frame.
struct Rect {
    int left, top, right, bottom;
};

// The window area a world-space box covers.
Rect screenBox(const View& view, const Vec3& low, const Vec3& high);

// The rows above every cone's tip: only a ring in flight is ever drawn there.
Rect flightBand(const View& view);

struct Footprint {
    std::vector<Colour> colours;  // each coloured one seen, once
    int left = 0, right = -1;     // columns of the coloured pixels
};
Footprint colouredIn(const Frame& frame, Rect area);

// The first and last column with anything but black in it.
std::pair<int, int> drawnColumns(const Frame& frame);

// How the frame differs from the whole stack standing on one peg, seen from the
// given eye: black background, three grey cones, the six rings in order, the
// other pegs bare and nothing at flight height. Empty when it does not differ.
std::string stackMismatch(const Frame& frame, int stackPeg, Vec3 eye = startingEye);

// During a solve, anything above the cones is the one ring in flight: one colour,
// no wider than the largest ring at its nearest.
std::string flightTrail(const Frame& frame);
