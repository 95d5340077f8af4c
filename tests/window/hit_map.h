// What the camera sees of the scene's true surfaces at every pixel of a
// window, and which pixels lie far enough from outlines and edges to judge.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "camera.h"
#include "scene.h"

// What the camera sees of the scene's true surfaces in front of the far plane
// at every pixel of a window, worked out once for a view and shared by the
// checks of every picture taken from it.
class HitMap {
public:
    HitMap(const View& view, int stackPeg);
    const View& view() const { return view_; }
    // Nearest first.
    const std::vector<Hit>& at(Pixel p) const { return hits_[index(p)]; }
    // The nearest surface that lies beyond the far plane, so is not drawn.
    const std::optional<Hit>& beyondFarPlane(Pixel p) const { return beyondFarPlane_[index(p)]; }
    // The pixels around show the same nearest surface, or none, as far as the
    // facets may lie inside the true surfaces, and the pixel is not on a cone's
    // tip, where its facets meet.
    bool clear(Pixel p) const;

private:
    std::size_t index(Pixel p) const { return static_cast<std::size_t>(p.y) * view_.width + p.x; }
    std::optional<Surface> nearest(Pixel p) const;

    View view_;
    std::vector<std::vector<Hit>> hits_;
    std::vector<std::optional<Hit>> beyondFarPlane_;
    int margin_ = 0;
};
