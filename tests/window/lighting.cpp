/*
 * Works out the colours that surfaces should show, with channels from 0 to 1. lit applies the
 * light to one colour and one eye-space normal; the other shading functions turn their normals
 * into eye space and go through it, for a single hit, a blend between two corners, or the range
 * over nearby normals.
 */
#include "lighting.h"

#include <algorithm>
#include <vector>

#include "camera.h"
#include "scene.h"
#include "vec3.h"

double facingLight(const Vec3& eyeNormal) {
    return dot(eyeNormal, normalized({1, 1, 1}));
}

Tint lit(const Tint& surface, const Vec3& eyeNormal) {
    const double light = modelAmbient + std::max(0.0, facingLight(eyeNormal));
    // A surface that squarely faces the light gets a factor of 1.2, so a channel of 0.9 would
    // reach 1.08 and is capped at 1.
    return {std::min(1.0, surface.r * light), std::min(1.0, surface.g * light),
            std::min(1.0, surface.b * light)};
}

Tint litHit(const View& view, const Hit& hit) {
    return lit(hit.tint, toEyeSpace(view, hit.normal));
}

Tint gouraudShade(const View& view, const FacetedCone& cone, const FacetHit& hit) {
    auto corner = [&](int k) {
        return lit(coneGrey, toEyeSpace(view, coneNormal(cone.cornerAngle(k))));
    };
    // The corners are lit and capped first and blended afterwards; lighting a blended normal would
    // give another colour.
    const Tint from = corner(hit.facet);
    const Tint to = corner(hit.facet + 1);
    const double t = hit.across;
    return {from.r + t * (to.r - from.r), from.g + t * (to.g - from.g),
            from.b + t * (to.b - from.b)};
}

double toLevel(double channel) {
    return channel * 255;
}

TintRange smoothShadeRange(const View& view, const Hit& hit) {
    // A quarter step at a time over one facet's step each way: 12 facets
    // around a cone; 20 around a ring and 20 around its tube.
    std::vector<Vec3> normals;
    const int quarters = 4;
    // A flat base has one normal, so low and high come out equal.
    if (hit.surface.kind == Surface::ConeBase) {
        normals.push_back(hit.normal);
    } else if (hit.surface.kind == Surface::ConeSide) {
        const double step = 2 * pi / coneSlices / quarters;
        for (int i = -quarters; i <= quarters; ++i) {
            normals.push_back(coneNormal(hit.around + i * step));
        }
    } else {
        const double step = 2 * pi / ringSides / quarters;
        for (int i = -quarters; i <= quarters; ++i) {
            for (int j = -quarters; j <= quarters; ++j) {
                normals.push_back(ringNormal(hit.around + i * step, hit.tubeAngle + j * step));
            }
        }
    }
    // Starts inside out, so that the first colour sets both ends.
    TintRange range{{1, 1, 1}, {0, 0, 0}};
    for (const Vec3& normal : normals) {
        const Tint c = lit(hit.tint, toEyeSpace(view, normal));
        range.low = {std::min(range.low.r, c.r), std::min(range.low.g, c.g),
                     std::min(range.low.b, c.b)};
        range.high = {std::max(range.high.r, c.r), std::max(range.high.g, c.g),
                      std::max(range.high.b, c.b)};
    }
    return range;
}
