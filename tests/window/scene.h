// The scene as the program builds it (three grey cones, six rings stacked on
// one peg), and an eye ray's hits on its true surfaces.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "camera.h"

enum class Colour { Black, Grey, Magenta, Blue, Green, Yellow, Orange, Red, Other };
const char* nameOf(Colour colour);

// A surface colour, each channel from 0 to 1.
struct Tint {
    double r, g, b;
};

struct Ring {
    Colour colour;
    Tint tint;
    double radius;  // of the tube's centre line
    double height;  // resting on the bottom of a full stack
};

// Bottom to top.
constexpr Ring stack[] = {
    {Colour::Magenta, {1, 0, 1}, 3.0, 2},   {Colour::Blue, {0, 0, 1}, 2.625, 4},
    {Colour::Green, {0, 1, 0}, 2.25, 6},    {Colour::Yellow, {1, 1, 0}, 1.875, 8},
    {Colour::Orange, {1, 0.5, 0}, 1.5, 10}, {Colour::Red, {1, 0, 0}, 1.125, 12},
};
constexpr int ringCount = 6;
constexpr double tubeRadius = 1.0;
constexpr double pegXs[] = {-10, 0, 10};
constexpr int pegCount = 3;
constexpr double coneRadius = 2.0;
constexpr double coneHeight = 16.0;
constexpr int coneSlices = 12;
constexpr int coneStacks = 20;
// Facets around each ring and around its tube.
constexpr int ringSides = 20;
constexpr Tint coneGrey{0.5, 0.5, 0.5};
// The furthest that GLUT's flat facets lie inside the true surfaces: a cone's
// base between two corners, 2 (1 - cos 15°).
constexpr double facetGap = 0.07;

// What a ray hit: a cone's side or base, or a ring.
struct Surface {
    enum Kind { ConeSide, ConeBase, Ring } kind;
    int index;  // the peg's for a cone, the ring's (0 at the bottom) for a ring
    bool operator==(const Surface& other) const {
        return kind == other.kind && index == other.index;
    }
};

struct Hit {
    double distance;  // along the ray
    Vec3 point;
    Vec3 normal;  // outward, unit length, world space
    Surface surface;
    Tint tint;
    // Where on the surface: the angle around the vertical axis, counted from
    // +x towards +z, and on a ring the angle around the tube, from its outer
    // rim upwards.
    double around, tubeAngle;
};

// Where a ray first meets the side of a peg's cone with the given base
// radius (and the true height), if it does.
std::optional<double> coneSideDistance(const Ray& ray, int peg, double baseRadius);

// A name for a surface, for messages.
std::string nameOf(const Surface& surface);

// All the whole stack's crossings of the scene's surfaces, nearest first,
// with the stack on the given peg: entering and leaving each solid.
std::vector<Hit> hitsAlong(const Ray& ray, int stackPeg);

// A cone drawn as a pyramid of the given number of flat facets whose corners
// stand on the true cone: the facets' corners at angles phase + 2πk / slices
// around the axis, counted from +x towards +z.
struct FacetedCone {
    int peg;
    int slices;
    double phase;
    double cornerAngle(int k) const { return phase + 2 * pi * k / slices; }
};

// Where a ray meets a faceted cone's side: the facet, and how far across it
// (0 at corner k, 1 at corner k + 1) along the facet's horizontal chords.
struct FacetHit {
    double distance;
    int facet;
    double across;
};
std::optional<FacetHit> facetHit(const Ray& ray, const FacetedCone& cone);

// The true surfaces' outward normals at the given angles.
Vec3 coneNormal(double around);
Vec3 ringNormal(double around, double tubeAngle);
