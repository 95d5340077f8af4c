/*
 * Works out where an eye ray meets the scene's cones and rings, for comparison with drawn pixels.
 * Cone sides come from a quadratic, cone bases from a plane, and rings from a stepped search
 * refined by halving. The helpers append unsorted hits to one vector, which hitsAlong then sorts
 * by distance. Facet hits take a separate path through flat triangles. Nothing is kept between
 * calls, but the ring search relies on a ray direction of unit length.
 */
#include "scene.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "camera.h"
#include "vec3.h"

namespace {

// The distances at which a ray crosses the side of a peg's cone of the given
// base radius: x² + z² = (radius (1 - y / height))², 0 ≤ y ≤ height.
std::vector<double> coneSideCrossings(const Ray& ray, int peg, double baseRadius) {
    const Vec3 o = ray.origin - Vec3{pegXs[peg], 0, 0};
    const Vec3 d = ray.direction;
    // At height y the radius is slope × (coneHeight - y), so putting the ray into x² + z² =
    // radius² gives a t² + b t + c = 0.
    const double slope = baseRadius / coneHeight;
    const double k2 = slope * slope;
    const double w0 = coneHeight - o.y;
    const double a = d.x * d.x + d.z * d.z - k2 * d.y * d.y;
    const double b = 2 * (o.x * d.x + o.z * d.z + k2 * w0 * d.y);
    const double c = o.x * o.x + o.z * o.z - k2 * w0 * w0;
    const double discriminant = b * b - 4 * a * c;
    std::vector<double> crossings;
    // The test of a also guards the divisions by 2a below.
    if (discriminant < 0 || a == 0) return crossings;
    const double root = std::sqrt(discriminant);
    for (const double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
        const double y = o.y + t * d.y;
        // The quadratic also describes the mirrored cone above the apex and the side continued
        // below the base; the range of y cuts both off.
        if (t > 0 && y >= 0 && y <= coneHeight) crossings.push_back(t);
    }
    // A steep ray makes a negative, which puts the larger root first. Straight down from y = 20, 1
    // off the axis of a cone of radius 2, the roots come as 12 (y = 8, kept) and -4 (dropped).
    std::sort(crossings.begin(), crossings.end());
    return crossings;
}

void addConeHits(const Ray& ray, int peg, std::vector<Hit>& hits) {
    const Vec3 foot{pegXs[peg], 0, 0};
    for (const double t : coneSideCrossings(ray, peg, coneRadius)) {
        const Vec3 p = ray.origin + t * ray.direction;
        const double around = std::atan2(p.z - foot.z, p.x - foot.x);
        hits.push_back({t, p, coneNormal(around), {Surface::ConeSide, peg}, coneGrey, around, 0});
    }
    const Vec3 o = ray.origin - foot;
    const Vec3 d = ray.direction;
    // A level ray never crosses the base's plane, and would divide by zero here.
    if (d.y != 0) {
        const double t = -o.y / d.y;
        const Vec3 p = o + t * d;
        if (t > 0 && p.x * p.x + p.z * p.z <= coneRadius * coneRadius) {
            hits.push_back(
                {t, ray.origin + t * d, {0, -1, 0}, {Surface::ConeBase, peg}, coneGrey, 0, 0});
        }
    }
}

// Negative inside the tube, positive outside.
double torusFunction(const Vec3& p, double radius) {
    // p is relative to the ring's centre. With radius 3, the point (3, 0, 0) on the centre line
    // gives 17² - 324 = -35, the centre itself 8² = 64.
    const double s = dot(p, p) + radius * radius - tubeRadius * tubeRadius;
    return s * s - 4 * radius * radius * (p.x * p.x + p.z * p.z);
}

void addRingHits(const Ray& ray, int stackPeg, int ring, std::vector<Hit>& hits) {
    const Ring& shape = stack[ring];
    const Vec3 o = ray.origin - Vec3{pegXs[stackPeg], shape.height, 0};
    const Vec3 d = ray.direction;
    // Only where the ray passes through the ring's bounding sphere.
    const double bound = shape.radius + tubeRadius + 0.01;
    // The distance to the point nearest the ring's centre, and below it the square of that point's
    // distance from the centre; both hold only for a unit direction.
    const double along = -dot(o, d);
    const double miss = dot(o, o) - along * along;
    if (miss > bound * bound) return;
    const double half = std::sqrt(bound * bound - miss);
    // Steps of 0.01 along the ray for a change of side, then halving.
    const double step = 0.01;
    // Never behind the eye: for a ring wholly behind it, steps is not positive and the loop does
    // not run.
    const double start = std::max(along - half, 0.0);
    const int steps = static_cast<int>(std::ceil((along + half - start) / step));
    double before = torusFunction(o + start * d, shape.radius);
    for (int i = 0; i < steps; ++i) {
        const double t = start + i * step;
        const double after = torusFunction(o + (t + step) * d, shape.radius);
        if ((before < 0) != (after < 0)) {
            double low = t;
            double high = t + step;
            // Low stays on the side where the step began, so the crossing remains between low and
            // high; 40 halvings shrink 0.01 to about 1e-14.
            for (int halving = 0; halving < 40; ++halving) {
                const double middle = (low + high) / 2;
                const bool inside = torusFunction(o + middle * d, shape.radius) < 0;
                ((inside == (before < 0)) ? low : high) = middle;
            }
            const Vec3 p = o + low * d;
            const double around = std::atan2(p.z, p.x);
            // Measured about the tube's centre line: 0 at the outer rim, π/2 at the top.
            const double tubeAngle = std::atan2(p.y, std::hypot(p.x, p.z) - shape.radius);
            hits.push_back({low,
                            ray.origin + low * d,
                            ringNormal(around, tubeAngle),
                            {Surface::Ring, ring},
                            shape.tint,
                            around,
                            tubeAngle});
        }
        before = after;
    }
}

}  // namespace

const char* nameOf(Colour colour) {
    // Indexed by the enumerator's value, so the order must match Colour's.
    static const char* const names[] = {"black",  "grey",   "magenta", "blue", "green",
                                        "yellow", "orange", "red",     "other"};
    return names[static_cast<int>(colour)];
}

std::optional<double> coneSideDistance(const Ray& ray, int peg, double baseRadius) {
    const std::vector<double> crossings = coneSideCrossings(ray, peg, baseRadius);
    if (crossings.empty()) return std::nullopt;
    // The crossings are sorted, so the first is the nearest; the base disc is not considered.
    return crossings.front();
}

std::string nameOf(const Surface& surface) {
    const std::string number = std::to_string(surface.index);
    switch (surface.kind) {
    case Surface::ConeSide: return "peg " + number + "'s cone";
    case Surface::ConeBase: return "the base of peg " + number + "'s cone";
    case Surface::Ring: return "ring " + number + " (" + nameOf(stack[surface.index].colour) + ")";
    }
    return "";
}

Vec3 coneNormal(double around) {
    // The side's slope is the same at every height, so the angle alone fixes the normal: 2 / 16 =
    // 0.125 up for 1 outwards, before normalizing.
    return normalized({std::cos(around), coneRadius / coneHeight, std::sin(around)});
}

Vec3 ringNormal(double around, double tubeAngle) {
    const double outwards = std::cos(tubeAngle);
    return {outwards * std::cos(around), std::sin(tubeAngle), outwards * std::sin(around)};
}

std::vector<Hit> hitsAlong(const Ray& ray, int stackPeg) {
    std::vector<Hit> hits;
    for (int peg = 0; peg < pegCount; ++peg) addConeHits(ray, peg, hits);
    for (int ring = 0; ring < ringCount; ++ring) addRingHits(ray, stackPeg, ring, hits);
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    return hits;
}

std::optional<FacetHit> facetHit(const Ray& ray, const FacetedCone& cone) {
    const Vec3 apex{pegXs[cone.peg], coneHeight, 0};
    std::optional<FacetHit> nearest;
    for (int k = 0; k < cone.slices; ++k) {
        auto corner = [&](int i) {
            const double angle = cone.cornerAngle(i);
            return Vec3{pegXs[cone.peg] + coneRadius * std::cos(angle), 0,
                        coneRadius * std::sin(angle)};
        };
        // The ray against the triangle apex, corner k, corner k + 1.
        const Vec3 e1 = corner(k) - apex;
        // For the last facet, corner k + 1 is a full turn from corner 0, which closes the pyramid.
        const Vec3 e2 = corner(k + 1) - apex;
        const Vec3 p = cross(ray.direction, e2);
        const double determinant = dot(e1, p);
        // The ray runs nearly parallel to the facet's plane.
        if (std::abs(determinant) < 1e-12) continue;
        const Vec3 s = ray.origin - apex;
        const double u = dot(s, p) / determinant;
        const Vec3 q = cross(s, e1);
        const double v = dot(ray.direction, q) / determinant;
        const double t = dot(e2, q) / determinant;
        // u and v are the weights of corners k and k + 1, the apex having the rest. At the apex
        // itself both are 0, and the division below would fail.
        if (u < 0 || v < 0 || u + v > 1 || u + v == 0 || t <= 0) continue;
        if (!nearest || t < nearest->distance) {
            // Dividing by u + v removes the height: u = 0.2 and v = 0.6 give 0.75, as does any
            // point on that line from the apex.
            nearest = FacetHit{t, k, v / (u + v)};
        }
    }
    return nearest;
}
