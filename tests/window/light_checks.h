// Checks of how a picture is lit and what hides what, against the lighting
// equation applied to the scene's true surfaces seen through the camera:
// every pixel away from outlines and edges, the shading across a cone, and a
// cone's outline.
#pragma once

#include <string>

#include "frame.h"
#include "hit_map.h"

struct LightingReport {
    std::string problems;  // empty when the picture matches
    // How many of the checked pixels were of each telling kind, so that a
    // view can be shown to hold enough of them.
    int turnedAway = 0;      // a surface turned away from the light over a whole facet
    int greyTurnedAway = 0;  // of those, on a cone
    int overlapping = 0;     // farther surfaces behind, each lit unlike the nearer one
    int beyondFarPlane = 0;  // the nearest surface beyond the far plane, so none is drawn
    int nearFarPlane = 0;    // the nearest surface drawn, within 10 of the far plane
};

// Every pixel away from outlines and edges: the nearest surface in front of
// the far plane shows, lit within what its facet's corners give; where there
// is none the window is black.
LightingReport checkLighting(const Frame& frame, const HitMap& map);

// The shading across a cone's side, sampled along its facets' horizontal
// edges, against 12 smooth-shaded facets lit by the equation (the facets'
// turn about the axis fitted); the message gives how 16 or 20 facets, or a
// true cone, would fit.
std::string coneShadingMismatch(const Frame& frame, const HitMap& map, int peg);

// Neighbouring pixels across a cone's side differ as smooth shading makes
// them, with no steps at the facets' edges.
std::string coneStepMismatch(const Frame& frame, const HitMap& map, int peg);

// A cone of base radius 2 and height 16 built of 12 facets: grey everywhere
// inside the cone that its facets' middles touch, black outside the true cone.
std::string coneOutlineMismatch(const Frame& frame, const HitMap& map, int peg);
