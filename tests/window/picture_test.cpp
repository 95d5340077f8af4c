// How the window is lit and what hides what, judged pixel by pixel against the
// lighting equation on the scene's true surfaces, seen through the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera.h"
#include "frame.h"
#include "hit_map.h"
#include "light_checks.h"
#include "scene.h"
#include "vec3.h"
#include "window_fixture.h"
#include "x_session.h"

namespace {

class LitWindow : public TarnelWindow {
protected:
    // Moves the eye by whole steps, one press of an eye key each: x, y, z
    // for a step up the axis, X, Y, Z for one down it. Where the eye is then.
    Vec3 moveEye(const Vec3& steps) {
        const double counts[] = {steps.x, steps.y, steps.z};
        for (int axis = 0; axis < 3; ++axis) {
            const char key = static_cast<char>((counts[axis] > 0 ? 'x' : 'X') + axis);
            type(letter(key), static_cast<int>(std::abs(counts[axis])));
        }
        eye_ = eye_ + steps;
        return eye_;
    }

private:
    Vec3 eye_ = startingEye;
};

TEST_F(LitWindow, FirstPictureIsLitByTheOneLightAndShowsOnlyTheNearestSurfaces) {
    const Frame frame = grabFrame();
    const HitMap map({startingEye, frame.width, frame.height}, 0);
    const LightingReport report = checkLighting(frame, map);
    EXPECT_TRUE(check(report.problems));
    // Enough of the picture tells the light and the depth apart: the cones'
    // sides turned away from the light, and rings and cones in front of others.
    EXPECT_GE(report.greyTurnedAway, 200);
    EXPECT_GE(report.overlapping, 2000);
    for (int peg = 0; peg < pegCount; ++peg) {
        EXPECT_TRUE(check(coneOutlineMismatch(frame, map, peg)));
    }
}

TEST_F(LitWindow, CloseUpOfTheMiddleConeShowsTwelveSmoothShadedFacets) {
    // Down and forward until the bare middle cone fills the window's middle.
    const HitMap map({moveEye({0, -17, -22}), firstWindowSize, firstWindowSize}, 0);
    EXPECT_TRUE(awaitFrame(
        [&](const Frame& frame) {
            return checkLighting(frame, map).problems + coneShadingMismatch(frame, map, 1) +
                   coneStepMismatch(frame, map, 1) + coneOutlineMismatch(frame, map, 1);
        },
        keyTimeout));
}

struct FarCut {
    int presses;  // of z, from the start
    int kept;     // at least this many pixels drawn within 10 of the far plane
    int cut;      // and at least this many left black beyond it
};

TEST_F(LitWindow, FarPlaneAt100CutsWhatLiesBeyondIt) {
    // From about 65 presses of z the pegs' feet lie at a depth of 100: first
    // the feet are cut, then all but the cones' tips and the rings' near sides.
    const FarCut cuts[] = {{66, 500, 0}, {70, 100, 500}};
    int presses = 0;
    for (const FarCut& cut : cuts) {
        SCOPED_TRACE(std::to_string(cut.presses) + " presses of z");
        const HitMap map(
            {moveEye({0, 0, double(cut.presses - presses)}), firstWindowSize, firstWindowSize}, 0);
        presses = cut.presses;
        LightingReport report;
        EXPECT_TRUE(awaitFrame(
            [&](const Frame& frame) {
                report = checkLighting(frame, map);
                return report.problems;
            },
            keyTimeout));
        EXPECT_GE(report.nearFarPlane, cut.kept);
        EXPECT_GE(report.beyondFarPlane, cut.cut);
    }
}

}  // namespace
