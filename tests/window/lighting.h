// The fixed-function lighting that the program sets up: one white directional
// light from (1, 1, 1) in eye space with no ambient of its own, the light
// model's ambient of 0.2, material colour tracking ambient and diffuse, no
// specular. A surface of colour c with eye-space normal N shows
// c (0.2 + max(0, N·L)), capped at 1, where L is the direction to the light.
#pragma once

#include "scene.h"

constexpr double modelAmbient = 0.2;

// N·L for an eye-space normal.
double facingLight(const Vec3& eyeNormal);

Tint lit(const Tint& surface, const Vec3& eyeNormal);

// The colour of a true surface where a ray hit it.
Tint litHit(const View& view, const Hit& hit);

// Smooth shading blends the colours of a facet's corners, lit with the true
// surface's normals there, so a pixel shows a colour between the lowest and the
// highest that the true surface takes within one facet's step of the hit.
struct TintRange {
    Tint low, high;
};
TintRange smoothShadeRange(const View& view, const Hit& hit);

// Smooth shading of a faceted cone: each corner lit with the true cone's
// normal there, and the colours blended across the facet.
Tint gouraudShade(const View& view, const FacetedCone& cone, const FacetHit& hit);

// A channel as the window stores it, 0 to 255.
double toLevel(double channel);
