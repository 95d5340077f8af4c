/*
 * Repeats on the CPU the projection that the window's pictures are drawn with, and its inverse.
 * World points go through the eye's axes to normalised coordinates from -1 to 1 and on to pixels;
 * rayThrough takes the same steps backwards.
 */
#include "camera.h"

#include <cmath>

#include "vec3.h"

namespace {

constexpr double focal = 1.7320508075688772;  // cot(30°), for the 60° field of view

double aspect(const View& view) {
    return static_cast<double>(view.width) / view.height;
}

}  // namespace

EyeAxes eyeAxes(const View& view) {
    const Vec3 forward = normalized(viewCentre - view.eye);
    const Vec3 side = normalized(cross(forward, {0, 1, 0}));
    // Both factors of the second cross product are perpendicular unit vectors, so up needs no
    // normalising.
    return {side, cross(side, forward), -1.0 * forward};
}

Vec3 toEyeSpace(const View& view, const Vec3& direction) {
    const EyeAxes axes = eyeAxes(view);
    return {dot(axes.side, direction), dot(axes.up, direction), dot(axes.back, direction)};
}

double viewDepth(const View& view, const Vec3& world) {
    return -toEyeSpace(view, world - view.eye).z;
}

double pixelsPerUnit(const View& view, double depth) {
    // Normalised coordinates span 2 over the height, hence the half: 600 pixels high at depth 30
    // gives about 17.3 pixels per unit.
    return focal * view.height / 2 / depth;
}

ScreenPoint toScreen(const View& view, const Vec3& world) {
    const Vec3 eye = toEyeSpace(view, world - view.eye);
    const double ndcX = focal / aspect(view) * eye.x / -eye.z;
    const double ndcY = focal * eye.y / -eye.z;
    return {(ndcX + 1) / 2 * view.width, (1 - ndcY) / 2 * view.height};
}

Pixel project(const View& view, const Vec3& world) {
    const ScreenPoint p = toScreen(view, world);
    // A cast alone would round -0.5 to pixel 0, inside the window; floor gives -1.
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}

Ray rayThrough(const View& view, ScreenPoint at) {
    const double ndcX = 2 * at.x / view.width - 1;
    const double ndcY = 1 - 2 * at.y / view.height;
    const EyeAxes axes = eyeAxes(view);
    const Vec3 direction =
        (ndcX * aspect(view) / focal) * axes.side + (ndcY / focal) * axes.up - 1.0 * axes.back;
    return {view.eye, normalized(direction)};
}

Ray rayThroughCentre(const View& view, Pixel pixel) {
    // Pixel i covers i to i + 1, so its centre is at i + 0.5.
    return rayThrough(view, {pixel.x + 0.5, pixel.y + 0.5});
}
