/*
 * Compares a frame with a map of what each pixel's ray meets, and tells the differences as text
 * that is empty when they agree. checkLighting walks the whole picture and puts each clear pixel
 * that does not fit into one kind of finding; the three cone checks look at a single peg's cone.
 * All four compare the sizes first, because frame and map are then read at the same pixel
 * coordinates. Colours are compared in levels of 0 to 255. The cone checks also report having too
 * few pixels to judge, so a view without the cone does not pass.
 */
#include "light_checks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ios>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "camera.h"
#include "frame.h"
#include "hit_map.h"
#include "layout_checks.h"
#include "lighting.h"
#include "scene.h"
#include "vec3.h"

namespace {

// How far, in levels of 255, a channel may lie outside what the lighting
// gives: half a level for the rounding to 8 bits, and a little for Mesa's
// single-precision arithmetic.
constexpr double levelTolerance = 0.75;
// Two surfaces are told apart where their colours lie further apart than this.
constexpr double distinctLevels = 4.0;

// Empty when frame and map have the same size. The callers stop at any text from here, before they
// read a pixel.
std::string sizeMismatch(const Frame& frame, const HitMap& map) {
    if (frame.empty()) return "no picture of the window; ";
    if (frame.width == map.view().width && frame.height == map.view().height) return "";
    return "the picture is " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
           ", not " + std::to_string(map.view().width) + " x " + std::to_string(map.view().height) +
           "; ";
}

double channel(const Rgb& pixel, int i) {
    if (i == 0) return pixel.r;
    if (i == 1) return pixel.g;
    return pixel.b;
}
// Scaled to levels but not rounded, so that a pixel can be compared with a tint to a fraction of a
// level.
double channel(const Tint& tint, int i) {
    if (i == 0) return toLevel(tint.r);
    if (i == 1) return toLevel(tint.g);
    return toLevel(tint.b);
}

// How many levels the pixel lies outside the range, in its worst channel.
double excess(const Rgb& pixel, const TintRange& range) {
    // Starting from 0 makes a pixel within the range score 0, not a negative number. For a range
    // of 100 to 110 in one channel, 97 scores 3, 112 scores 2 and 105 scores 0.
    double worst = 0;
    for (int i = 0; i < 3; ++i) {
        const double v = channel(pixel, i);
        worst = std::max({worst, channel(range.low, i) - v, v - channel(range.high, i)});
    }
    return worst;
}

// One channel with a wide enough gap between the ranges is enough. Ranges of 10 to 20 and 25 to 30
// are 5 levels apart and so distinct; 10 to 20 and 23 to 30 are only 3 apart and are not.
bool distinct(const TintRange& a, const TintRange& b) {
    for (int i = 0; i < 3; ++i) {
        if (channel(a.low, i) - channel(b.high, i) > distinctLevels ||
            channel(b.low, i) - channel(a.high, i) > distinctLevels) {
            return true;
        }
    }
    return false;
}

std::string describe(const TintRange& range) {
    std::ostringstream text;
    text.precision(1);
    text << std::fixed << "rgb(" << channel(range.low, 0) << "-" << channel(range.high, 0) << ", "
         << channel(range.low, 1) << "-" << channel(range.high, 1) << ", " << channel(range.low, 2)
         << "-" << channel(range.high, 2) << ")";
    return text.str();
}

// lit never gives less than the ambient share, so when even the high end is no brighter than that,
// no normal in the range gets direct light. For a tint of 0.5 the high end must be 0.1 or less;
// the 1e-9 allows for rounding.
bool turnedAway(const Hit& hit, const TintRange& range) {
    return range.high.r <= hit.tint.r * modelAmbient + 1e-9 &&
           range.high.g <= hit.tint.g * modelAmbient + 1e-9 &&
           range.high.b <= hit.tint.b * modelAmbient + 1e-9;
}

// Counts the pixels of one kind of mismatch and keeps the first.
class Finding {
public:
    explicit Finding(std::string what) : what_(std::move(what)) {}
    void add(const std::string& example) {
        // Later examples are counted but dropped, so the message stays short however many pixels
        // fail.
        if (count_++ == 0) first_ = example;
    }
    // "count pixels what, such as first; ", or nothing when there were none.
    std::string report() const {
        if (count_ == 0) return "";
        return std::to_string(count_) + " pixels " + what_ + ", such as " + first_ + "; ";
    }

private:
    std::string what_;
    int count_ = 0;
    std::string first_;
};

// Judges each pixel of a picture by what its ray meets.
class LightingJudge {
public:
    LightingJudge(const Frame& frame, const HitMap& map)
        : frame_(frame), view_(map.view()), map_(map) {}

    // Findings and counters add up in the members and are not reset, so a judge serves for one
    // call.
    LightingReport judge() {
        for (int y = 0; y < frame_.height; ++y) {
            for (int x = 0; x < frame_.width; ++x) {
                const Pixel p{x, y};
                // Pixels that are not clear are neither judged nor counted in the report.
                if (!map_.clear(p)) continue;
                if (map_.at(p).empty()) {
                    judgeEmpty(p);
                } else {
                    judgeSurface(p);
                }
            }
        }
        // The order here is the order in the message. A finding without pixels adds nothing, so
        // problems stays empty for a picture that matches.
        for (const Finding* finding :
             {&drawnBeyond_, &background_, &missing_, &through_, &shadow_, &wronglyLit_}) {
            report_.problems += finding->report();
        }
        return report_;
    }

private:
    // Black, whether the ray meets nothing or only what the far plane cuts.
    void judgeEmpty(Pixel p) {
        const std::optional<Hit>& cut = map_.beyondFarPlane(p);
        // Counted before the colour is looked at: the number describes the view, whether or not
        // the picture got the pixel right.
        if (cut) ++report_.beyondFarPlane;
        if (classify(frame_.at(p)) == Colour::Black) return;
        if (cut) {
            drawnBeyond_.add(shows(p) + ": " + depthText(*cut));
        } else {
            background_.add(shows(p));
        }
    }

    // Needs at least one hit, which judge has checked, and takes the first as the one that should
    // show. The counters are updated first; a pixel that does not fit then goes to the first kind
    // that explains it: black, a farther surface, shadow, or any other wrong light.
    void judgeSurface(Pixel p) {
        const std::vector<Hit>& hits = map_.at(p);
        const Hit& nearest = hits.front();
        const TintRange range = smoothShadeRange(view_, nearest);
        const bool away = turnedAway(nearest, range);
        report_.turnedAway += away ? 1 : 0;
        // The && binds tighter than the ?:, so this adds 1 only where both conditions hold.
        report_.greyTurnedAway += away && nearest.surface.kind != Surface::Ring ? 1 : 0;
        if (viewDepth(view_, nearest.point) > farPlane - 10) ++report_.nearFarPlane;
        // A pixel tells the depth where every surface behind is lit unlike the nearest.
        bool overlap = hits.size() > 1;
        const Hit* shown = nullptr;
        const Rgb measured = frame_.at(p);
        for (std::size_t i = 1; i < hits.size(); ++i) {
            const TintRange behind = smoothShadeRange(view_, hits[i]);
            overlap = overlap && distinct(range, behind);
            // Keeps the first farther surface whose range fits the measured colour, in the order
            // of the hits, for the message to name.
            if (shown == nullptr && excess(measured, behind) <= levelTolerance) shown = &hits[i];
        }
        report_.overlapping += overlap ? 1 : 0;
        if (excess(measured, range) <= levelTolerance) return;
        if (classify(measured) == Colour::Black) {
            missing_.add(describe(p) + ": " + depthText(nearest));
        } else if (overlap && shown != nullptr) {
            // Without overlap some farther surface is lit much like the nearest, so the colour
            // would not prove which of them shows.
            through_.add(shows(p) + " as " + depthText(*shown) + ", not " + depthText(nearest) +
                         " " + describe(range));
        } else if (away) {
            shadow_.add(shows(p) + ": " + nameOf(nearest.surface) + ", not " + describe(range));
        } else {
            std::ostringstream text;
            text.precision(2);
            // There is no std::fixed here, so the precision counts significant digits: 0.5774
            // prints as 0.58 and 0.0123 as 0.012.
            text << shows(p) << ": " << nameOf(nearest.surface) << " facing the light by N.L "
                 << facingLight(toEyeSpace(view_, nearest.normal)) << ", not " << describe(range);
            wronglyLit_.add(text.str());
        }
    }

    std::string shows(Pixel p) const {
        return describe(p) + " shows " + describeColour(frame_.at(p));
    }

    std::string depthText(const Hit& hit) const {
        std::ostringstream text;
        text.precision(1);
        text << std::fixed << nameOf(hit.surface) << " at depth " << viewDepth(view_, hit.point);
        return text.str();
    }

    // Frame and map are held by reference and must outlive the judge; only the view is copied.
    const Frame& frame_;
    View view_;
    const HitMap& map_;
    LightingReport report_;
    Finding drawnBeyond_{"drawn though their nearest surface lies beyond the far plane at 100"};
    Finding background_{"drawn where there is nothing"};
    Finding missing_{
        "black where the nearest surface, in front of the far plane at 100, should show"};
    Finding through_{"show a farther surface through a nearer one"};
    Finding shadow_{"turned away from the light are not lit by the ambient 0.2 alone"};
    Finding wronglyLit_{"lit otherwise than the light gives"};
};

}  // namespace

LightingReport checkLighting(const Frame& frame, const HitMap& map) {
    const std::string wrongSize = sizeMismatch(frame, map);
    if (!wrongSize.empty()) {
        // The counters stay 0 in this report, as no pixel was judged.
        LightingReport report;
        report.problems = wrongSize;
        return report;
    }
    return LightingJudge(frame, map).judge();
}

namespace {

// A pixel on one of a cone's facets' horizontal edges, where smooth shading
// blends the two corners' colours alone, whatever the facets are split into.
struct EdgeSample {
    Pixel pixel;
    // Worked out once per sample, then used again for every turn that fitFacets tries.
    Ray ray;
    Rgb measured;
};

std::vector<EdgeSample> edgeSamples(const Frame& frame, const View& view, const HitMap& map,
                                    int peg) {
    std::vector<EdgeSample> samples;
    const double stackHeight = coneHeight / coneStacks;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const Pixel p{x, y};
            if (!map.clear(p) || map.at(p).empty()) continue;
            const Hit& hit = map.at(p).front();
            if (!(hit.surface == Surface{Surface::ConeSide, peg})) continue;
            // The height of the nearest horizontal edge. If stacks were 2 high, a hit at 4.9 would
            // belong to the edge at 4, and one at 5.1 to the edge at 6.
            const double level = std::round(hit.point.y / stackHeight) * stackHeight;
            // Below the tip, where the facets narrow to a point.
            if (level <= 0 || level > coneHeight * 0.8) continue;
            // The hit and the same point moved up or down to the edge's height are both projected,
            // so the limit of 0.3 is a distance on the screen and means the same for near and far
            // cones.
            const double off =
                toScreen(view, hit.point).y - toScreen(view, {hit.point.x, level, hit.point.z}).y;
            if (std::abs(off) > 0.3) continue;
            samples.push_back({p, rayThroughCentre(view, p), frame.at(p)});
        }
    }
    return samples;
}

struct FacetFit {
    double worst = 0;
    Pixel worstPixel{0, 0};
};

// How well the facets fit the samples, by the largest difference in any
// channel, at the turn about the axis that fits them best.
FacetFit fitFacets(const View& view, const std::vector<EdgeSample>& samples, int peg, int slices) {
    // Worse than any difference in levels can be, so the first turn tried always replaces it.
    FacetFit best{1e9, {0, 0}};
    // Quarter degrees across one facet.
    const int phases = 4 * 360 / slices;
    for (int step = 0; step < phases; ++step) {
        const double phase = step * 2 * pi / slices / phases;
        const FacetedCone cone{peg, slices, phase};
        FacetFit fit{0, {0, 0}};
        for (const EdgeSample& sample : samples) {
            const std::optional<FacetHit> hit = facetHit(sample.ray, cone);
            // A sample whose ray misses the facets at this turn adds no error to it.
            if (!hit) continue;
            const Tint shade = gouraudShade(view, cone, *hit);
            // With both ends of the range the same, excess is the plain difference in the worst
            // channel.
            const double error = excess(sample.measured, {shade, shade});
            if (error > fit.worst) fit = {error, sample.pixel};
            // fit.worst only grows, so a turn that is already no better than the best cannot win,
            // and the remaining samples can be skipped.
            if (fit.worst >= best.worst) break;
        }
        if (fit.worst < best.worst) best = fit;
    }
    return best;
}

// The largest difference between the samples and a true cone's smooth shading.
double trueConeError(const HitMap& map, const std::vector<EdgeSample>& samples) {
    double worst = 0;
    for (const EdgeSample& sample : samples) {
        // edgeSamples took only pixels with a hit, so front() is valid here.
        const Tint shade = litHit(map.view(), map.at(sample.pixel).front());
        worst = std::max(worst, excess(sample.measured, {shade, shade}));
    }
    return worst;
}

}  // namespace

std::string coneShadingMismatch(const Frame& frame, const HitMap& map, int peg) {
    std::string wrongSize = sizeMismatch(frame, map);
    if (!wrongSize.empty()) return wrongSize;
    const View& view = map.view();
    const std::vector<EdgeSample> samples = edgeSamples(frame, view, map, peg);
    const std::size_t enough = 200;
    // Few samples might fit some turn by luck, and with none every turn would fit with an error of
    // 0, so a shortage must count as a failure.
    if (samples.size() < enough) {
        return "only " + std::to_string(samples.size()) + " pixels on peg " + std::to_string(peg) +
               "'s cone's facet edges; ";
    }
    const FacetFit twelve = fitFacets(view, samples, peg, coneSlices);
    if (twelve.worst <= levelTolerance) return "";
    std::ostringstream text;
    text.precision(1);
    text << std::fixed << "the shading across peg " << peg << "'s cone is not that of "
         << coneSlices << " smooth-shaded facets under the light: off by up to " << twelve.worst
         << " levels, at " << describe(twelve.worstPixel) << " of " << samples.size()
         << " pixels; off by up to";
    // Only the fit with coneSlices decides. These other fits are worked out after it has failed,
    // to show in the message which shape the picture resembles more.
    for (const int slices : {16, 20}) {
        text << " " << fitFacets(view, samples, peg, slices).worst << " for " << slices
             << " facets,";
    }
    text << " " << trueConeError(map, samples) << " for a true cone; ";
    return text.str();
}

std::string coneStepMismatch(const Frame& frame, const HitMap& map, int peg) {
    std::string wrongSize = sizeMismatch(frame, map);
    if (!wrongSize.empty()) return wrongSize;
    const View& view = map.view();
    const Surface side{Surface::ConeSide, peg};
    // The order of the tests matters: front() may not be called on an empty list.
    auto onSide = [&](Pixel p) {
        return map.clear(p) && !map.at(p).empty() && map.at(p).front().surface == side;
    };
    double worst = 0;
    std::string problem;
    int pairs = 0;
    for (int y = 0; y < frame.height; ++y) {
        // Stops one column early so that the right neighbour is still in the frame.
        for (int x = 0; x + 1 < frame.width; ++x) {
            const Pixel left{x, y};
            const Pixel right{x + 1, y};
            if (!onSide(left) || !onSide(right)) continue;
            ++pairs;
            // Only channel 0 is compared, both here and in the measured step.
            const double smooth = channel(litHit(view, map.at(right).front()), 0) -
                                  channel(litHit(view, map.at(left).front()), 0);
            const double step = channel(frame.at(right), 0) - channel(frame.at(left), 0);
            // worst only rises, so problem holds the largest deviation so far, and the first of
            // equals. A measured step of 7 where smooth shading gives 1.5 deviates by 5.5.
            if (std::abs(step - smooth) <= worst) continue;
            worst = std::abs(step - smooth);
            std::ostringstream text;
            text.precision(1);
            text << std::fixed << "peg " << peg << "'s cone steps by " << step << " levels from "
                 << describe(left) << " to " << describe(right)
                 << ", where smooth shading changes by " << smooth << "; ";
            problem = text.str();
        }
    }
    const int enough = 1000;
    if (pairs < enough) {
        return "only " + std::to_string(pairs) + " pairs of pixels across peg " +
               std::to_string(peg) + "'s cone; ";
    }
    // Wider than levelTolerance because a step takes two pixels: each being off by 0.75 in
    // opposite directions already makes 1.5.
    const double stepTolerance = 2.0;
    return worst > stepTolerance ? problem : "";
}

namespace {

// How many of four points around a pixel's centre, where the rasteriser
// decides, see the side of a peg's cone of the given base radius.
int nearCentreOnCone(const View& view, Pixel p, int peg, double baseRadius) {
    // Pixel (10, 20) is tried at x 10.4 and 10.6 with y 20.4 and 20.6. A count of 4 or 0 puts the
    // centre clearly on one side of the outline; anything between means that the outline passes
    // close to it.
    const double nudge = 0.1;
    int count = 0;
    for (const double dx : {-nudge, nudge}) {
        for (const double dy : {-nudge, nudge}) {
            const Ray ray = rayThrough(view, {p.x + 0.5 + dx, p.y + 0.5 + dy});
            count += coneSideDistance(ray, peg, baseRadius) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

std::string coneOutlineMismatch(const Frame& frame, const HitMap& map, int peg) {
    std::string wrongSize = sizeMismatch(frame, map);
    if (!wrongSize.empty()) return wrongSize;
    const View& view = map.view();
    // The middle of a facet lies nearer the axis than its corners: 2 * cos(15 degrees) is about
    // 1.93. A round cone of this radius fits inside the facets however they are turned, and pixels
    // between it and the full radius may rightly be grey or black.
    const double inscribed = coneRadius * std::cos(pi / coneSlices);
    const std::string cone = "peg " + std::to_string(peg) + "'s cone (base radius 2, height 16, " +
                             std::to_string(coneSlices) + " facets)";
    Finding notGrey{"inside " + cone + ", as far as its facets' middles reach, are not grey"};
    Finding drawn{"outside " + cone + " are drawn"};
    int inside = 0;
    int outside = 0;
    auto onlyThisCone = [&](const Hit& hit) {
        return hit.surface.kind != Surface::Ring && hit.surface.index == peg;
    };
    // Half a unit more than the cone on each side, to bring in background for the outside count.
    const double reach = coneRadius + 0.5;
    const Rect box = screenBox(view, {pegXs[peg] - reach, -0.5, -reach},
                               {pegXs[peg] + reach, coneHeight + 0.5, reach});
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const Pixel p{x, y};
            const std::vector<Hit>& hits = map.at(p);
            // all_of is true for an empty list, so pixels whose rays meet nothing stay in; the
            // outside count needs them. Those with a ring or another cone anywhere along the ray
            // are left out. Clearness is not asked for, since the outline itself is judged.
            if (!std::all_of(hits.begin(), hits.end(), onlyThisCone)) continue;
            const Colour seen = classify(frame.at(p));
            const std::string example = describe(p) + " shows " + describeColour(frame.at(p));
            if (nearCentreOnCone(view, p, peg, inscribed) == 4) {
                ++inside;
                if (seen != Colour::Grey) notGrey.add(example);
            } else if (nearCentreOnCone(view, p, peg, coneRadius) == 0) {
                ++outside;
                if (seen != Colour::Black) drawn.add(example);
            }
        }
    }
    std::ostringstream problems;
    const int enough = 100;
    // Unlike in the other two cone checks, a shortage does not replace the findings; both go into
    // the message.
    if (inside < enough || outside < enough) {
        problems << "only " << inside << " pixels inside and " << outside << " outside peg " << peg
                 << "'s cone; ";
    }
    problems << notGrey.report() << drawn.report();
    return problems.str();
}
