/*
 * Judges a picture of the window against the layout that the camera and the scene predict.
 * stackMismatch checks a settled stack by probing single pixels, searching areas that should hold
 * no ring and comparing the outermost columns; flightTrail checks only the band above the cones,
 * where a ring flies. Both return their complaints as text, empty when the picture fits, and rest
 * on classify for colours and on project for positions.
 */
#include "layout_checks.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "camera.h"
#include "frame.h"
#include "scene.h"
#include "vec3.h"

namespace {

// Above the top ring (y 13) yet where the cone is still a few pixels wide.
constexpr double coneProbeHeight = 14.0;
// The highest a ring gets in flight: the lift height plus one step of overshoot.
constexpr double highestFlight = 23.0;

// Around the peg's cone up to the top ring's height: any ring on the peg shows there.
Rect pegBox(const View& view, int peg) {
    // A little wider than the cone's foot, so that its edge pixels fall inside the box.
    const double reach = coneRadius + 0.2;
    return screenBox(view, {pegXs[peg] - reach, 0, -reach},
                     {pegXs[peg] + reach, stack[5].height + tubeRadius, reach});
}

// Searches row by row and describes the first pixel that is neither black nor, where allowed,
// grey; empty when there is none. The area must lie inside the frame, as at() does not check.
std::string firstPixelNotIn(const Frame& frame, Rect area, bool greyAllowed) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Colour colour = classify(frame.at({x, y}));
            if (colour == Colour::Black || (greyAllowed && colour == Colour::Grey)) continue;
            return std::string(nameOf(colour)) + " at " + describe({x, y});
        }
    }
    return "";
}

// The first and last column anything should be drawn in: the cones' feet and
// tips, and the rings' outer rims (the upper, nearer ones can stick out further).
std::pair<int, int> predictedColumns(const View& view, int stackPeg) {
    // Starts inverted, so that the first projected point sets both ends.
    std::pair<int, int> columns{view.width, -1};
    auto widen = [&](const Vec3& centre, double radius, double height) {
        // Each circle is sampled at every degree, since perspective moves its outermost point away
        // from the plain left and right ends.
        for (int degree = 0; degree < 360; ++degree) {
            const double angle = degree * pi / 180;
            const Pixel p = project(
                view, centre + Vec3{radius * std::cos(angle), height, radius * std::sin(angle)});
            columns = {std::min(columns.first, p.x), std::max(columns.second, p.x)};
        }
    };
    for (const double x : pegXs) {
        widen({x, 0, 0}, coneRadius, 0);
        widen({x, 0, 0}, 0, coneHeight);  // seen from the side, a tip can stick out further
    }
    for (const Ring& ring : stack) {
        widen({pegXs[stackPeg], 0, 0}, ring.radius + tubeRadius, ring.height);
    }
    return columns;
}

}  // namespace

Rect screenBox(const View& view, const Vec3& low, const Vec3& high) {
    // Starts inside out, so the first corner replaces all four sides. For a box wholly in front of
    // the eye, the projected corners enclose everything in it.
    Rect box{view.width, view.height, 0, 0};
    for (const double x : {low.x, high.x}) {
        for (const double y : {low.y, high.y}) {
            for (const double z : {low.z, high.z}) {
                const Pixel p = project(view, {x, y, z});
                // Right and bottom are exclusive, hence the + 1: a corner in column 7 alone gives
                // left 7 and right 8.
                box = {std::min(box.left, p.x), std::min(box.top, p.y),
                       std::max(box.right, p.x + 1), std::max(box.bottom, p.y + 1)};
            }
        }
    }
    // Clipping to the window lets callers read each pixel of the box unchecked. A box wholly
    // outside comes out empty, and loops over it do nothing.
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, view.width),
            std::min(box.bottom, view.height)};
}

Rect flightBand(const View& view) {
    int top = view.height;
    // The cone tip highest on the screen has the smallest row, and it limits the band for the full
    // width.
    for (const double x : pegXs) top = std::min(top, project(view, {x, coneHeight, 0}).y);
    // Six rows are kept free above that tip: with the tip in row 100 the band covers rows 0 to 93.
    // A tip close to the top edge leaves an empty band.
    return {0, 0, view.width, std::max(top - 6, 0)};
}

Footprint colouredIn(const Frame& frame, Rect area) {
    Footprint found;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Colour colour = classify(frame.at({x, y}));
            if (!isColoured(colour)) continue;
            if (std::find(found.colours.begin(), found.colours.end(), colour) ==
                found.colours.end()) {
                found.colours.push_back(colour);
            }
            // A right below the left marks a footprint that has no pixel yet. Later rows can still
            // widen it either way, as the search runs row by row.
            if (found.right < found.left) found.left = found.right = x;
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    return found;
}

// Grey counts as drawn too, so the cones set the ends where no ring reaches further. An all-black
// frame gives the frame's width and -1.
std::pair<int, int> drawnColumns(const Frame& frame) {
    std::pair<int, int> columns{frame.width, -1};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (classify(frame.at({x, y})) == Colour::Black) continue;
            columns = {std::min(columns.first, x), std::max(columns.second, x)};
        }
    }
    return columns;
}

// The eye must be the one the picture was taken from, because all expected positions are projected
// from it. Problems are gathered rather than ending the check at the first, so one message shows
// the whole picture's state.
std::string stackMismatch(const Frame& frame, int stackPeg, Vec3 eye) {
    if (frame.empty()) return "no picture of the window";
    const View view{eye, frame.width, frame.height};
    std::ostringstream problems;
    auto expect = [&](const std::string& what, Pixel p, Colour expected) {
        // Must come before classify, which would otherwise read a pixel outside the frame.
        if (!frame.contains(p)) {
            problems << what << " projects outside the window at " << describe(p) << "; ";
        } else if (classify(frame.at(p)) != expected) {
            problems << what << " at " << describe(p) << " is " << nameOf(classify(frame.at(p)))
                     << ", not " << nameOf(expected) << "; ";
        }
    };
    const int w = frame.width;
    const int h = frame.height;
    for (const Pixel corner :
         {Pixel{0, 0}, Pixel{w - 1, 0}, Pixel{0, h - 1}, Pixel{w - 1, h - 1}}) {
        expect("corner", corner, Colour::Black);
    }
    // Halfway between neighbouring pegs, at the same height as the cone probes below.
    for (const double x : {-5.0, 5.0}) {
        expect("the gap between two cones", project(view, {x, coneProbeHeight, 0}), Colour::Black);
    }
    for (int peg = 0; peg < pegCount; ++peg) {
        const std::string name = "peg " + std::to_string(peg);
        expect(name + "'s cone", project(view, {pegXs[peg], coneProbeHeight, 0}), Colour::Grey);
        // The remaining checks look for stray rings, and this peg is meant to carry them.
        if (peg == stackPeg) continue;
        // Grey is allowed here because the bare cone itself fills much of the box.
        const std::string stray = firstPixelNotIn(frame, pegBox(view, peg), true);
        if (!stray.empty()) problems << name << " should be bare but shows " << stray << "; ";
    }
    int level = 0;
    for (const Ring& ring : stack) {
        // A point inside the tube, towards the viewer: the tube's own surface covers it.
        const Vec3 inside{pegXs[stackPeg], ring.height, ring.radius + tubeRadius / 2};
        expect("ring " + std::to_string(level++) + " from the bottom", project(view, inside),
               ring.colour);
    }
    // Grey is refused here, since the band lies above the cone tips and should show only
    // background.
    const std::string inFlight = firstPixelNotIn(frame, flightBand(view), false);
    if (!inFlight.empty()) problems << "the flight height should be clear but shows " << inFlight;
    const auto predicted = predictedColumns(view, stackPeg);
    const auto drawn = drawnColumns(frame);
    // In pixels, at either end; it absorbs small differences between the predicted outlines and
    // the drawn ones.
    const int tolerance = 3;
    if (std::abs(drawn.first - predicted.first) > tolerance ||
        std::abs(drawn.second - predicted.second) > tolerance) {
        problems << "drawn in columns " << drawn.first << " to " << drawn.second << ", not "
                 << predicted.first << " to " << predicted.second << "; ";
    }
    return problems.str();
}

std::string flightTrail(const Frame& frame) {
    if (frame.empty()) return "no picture of the window";
    // The view is fixed to the starting eye, so the picture must be taken before the camera moves
    // or after it is back there.
    const View view{startingEye, frame.width, frame.height};
    const Footprint seen = colouredIn(frame, flightBand(view));
    const double reach = stack[0].radius + tubeRadius;
    // The width of the largest ring at its highest, measured at its near side where perspective
    // makes it widest, plus 4 pixels of slack. A lower or smaller ring covers fewer columns.
    const int widest = project(view, {reach, highestFlight, reach}).x -
                       project(view, {-reach, highestFlight, reach}).x + 4;
    std::string problems;
    if (seen.colours.size() > 1) {
        problems += "more than one ring at flight height:";
        for (const Colour colour : seen.colours) problems += std::string(" ") + nameOf(colour);
        problems += "; ";
    }
    // With nothing coloured in the band, right is below left, so the difference is negative and an
    // empty band passes.
    if (seen.right - seen.left >= widest) {
        problems += "colour across columns " + std::to_string(seen.left) + " to " +
                    std::to_string(seen.right) + " at flight height, wider than one ring; ";
    }
    return problems;
}
