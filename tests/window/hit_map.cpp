#include "hit_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

#include "camera.h"
#include "scene.h"

namespace {

// Pixels this close to an outline or an edge are not judged, and those as
// close as the facets can lie inside the true surfaces at the nearest depth.
constexpr int edgeMargin = 2;

// Along one ray the depth grows with the distance, so what the far plane cuts
// is the tail of the hits, nearest first.
std::vector<Hit>::iterator firstBeyondFarPlane(const View& view, std::vector<Hit>& hits) {
    return std::find_if(hits.begin(), hits.end(),
                        [&](const Hit& hit) { return viewDepth(view, hit.point) > farPlane; });
}

}  // namespace

HitMap::HitMap(const View& view, int stackPeg)
    : view_(view),
      hits_(static_cast<std::size_t>(view.width) * view.height),
      beyondFarPlane_(hits_.size()) {
    double nearestDepth = farPlane;
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            std::vector<Hit>& hits = hits_[index({x, y})];
            hits = hitsAlong(rayThroughCentre(view, {x, y}), stackPeg);
            const auto cut = firstBeyondFarPlane(view, hits);
            if (cut != hits.end()) beyondFarPlane_[index({x, y})] = *cut;
            hits.erase(cut, hits.end());
            if (!hits.empty()) {
                nearestDepth = std::min(nearestDepth, viewDepth(view, hits.front().point));
            }
        }
    }
    margin_ =
        edgeMargin + static_cast<int>(std::ceil(facetGap * pixelsPerUnit(view, nearestDepth)));
}

bool HitMap::clear(Pixel p) const {
    if (p.x < margin_ || p.y < margin_ || p.x >= view_.width - margin_ ||
        p.y >= view_.height - margin_) {
        return false;
    }
    const std::optional<Surface> here = nearest(p);
    if (here && here->kind == Surface::ConeSide && at(p).front().point.y > coneHeight - 1) {
        return false;
    }
    const Pixel around[] = {
        {p.x - margin_, p.y}, {p.x + margin_, p.y}, {p.x, p.y - margin_}, {p.x, p.y + margin_}};
    return std::all_of(std::begin(around), std::end(around),
                       [&](Pixel q) { return nearest(q) == here; });
}

std::optional<Surface> HitMap::nearest(Pixel p) const {
    const std::vector<Hit>& hits = at(p);
    if (hits.empty()) return std::nullopt;
    return hits.front().surface;
}
