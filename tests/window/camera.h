// The program's camera: gluLookAt from the eye towards (0, 0, -10) with y up,
// gluPerspective(60°, width / height, 0.1, 100) and the viewport over the
// whole window.
#pragma once

#include "vec3.h"

const Vec3 startingEye{0, 25, 30};
const Vec3 viewCentre{0, 0, -10};
constexpr double farPlane = 100.0;

// A window pixel, counted from the top left as X counts them.
struct Pixel {
    int x, y;
};

struct View {
    Vec3 eye;
    int width, height;
};

// The eye's axes in world space: right, up, and backwards (eye space's x, y, z).
struct EyeAxes {
    Vec3 side, up, back;
};
EyeAxes eyeAxes(const View& view);

// A world direction, such as a surface normal, in eye space.
Vec3 toEyeSpace(const View& view, const Vec3& direction);

// How far a point lies in front of the eye along the view direction: the
// depth that the near and far planes cut at.
double viewDepth(const View& view, const Vec3& world);

// How many pixels one world unit across covers at the given depth.
double pixelsPerUnit(const View& view, double depth);

// The window position, in pixels from the top left, that a world point is
// drawn at; pixel (i, j) covers [i, i + 1) x [j, j + 1).
struct ScreenPoint {
    double x, y;
};
ScreenPoint toScreen(const View& view, const Vec3& world);
Pixel project(const View& view, const Vec3& world);

// The eye ray through a window position; direction of unit length.
struct Ray {
    Vec3 origin, direction;
};
Ray rayThrough(const View& view, ScreenPoint at);
Ray rayThroughCentre(const View& view, Pixel pixel);
