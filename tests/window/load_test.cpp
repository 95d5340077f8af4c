// What the program holds at load, seen through its window before anything
// changes it: the first window's size and place, a solve that waits for s, and
// a speed of the float nearest 0.1.
#include <gtest/gtest.h>

#include <optional>

#include "frame.h"
#include "window_fixture.h"
#include "x_session.h"

namespace {

// The window's outer corner stands at the screen's top left, so its drawing
// area, 512 x 512, starts just inside the frame.
TEST_F(TarnelWindow, FirstWindowIs512By512AtTheScreensTopLeft) {
    const FrameWidths frame = frameWidths();
    const std::optional<Placement> placement = program().placement();
    if (!placement) FAIL() << "the window's attributes could not be read";
    EXPECT_EQ(placement->width, firstWindowSize) << "the first window's width";
    EXPECT_EQ(placement->height, firstWindowSize) << "the first window's height";
    // A window manager, as a Wayland desktop's compositor runs, puts a new
    // window where it chooses (weston: anywhere on its output), whatever
    // place the program asks for.
    if (windowManagerPlacesWindows()) return;
    EXPECT_EQ(placement->x, frame.left)
        << "the first window's left edge on the screen, inside a frame " << frame.left << " wide";
    EXPECT_EQ(placement->y, frame.top)
        << "the first window's top edge on the screen, inside a frame " << frame.top << " high";
}

TEST_F(TarnelWindow, FirstPictureStaysStillUntilS) {
    const Frame start = grabFrame();
    EXPECT_TRUE(staysStill()) << "the solve started by itself";
    type(letter('s'));
    EXPECT_TRUE(awaitChange(start, keyTimeout)) << "s did not start the solve";
}

// One k takes the load speed, the float nearest 0.1, to the float nearest
// 0.05; a second one, to that less 0.05 in doubles, about 7.45e-10, which
// moves no coordinate of the first ring to fly (at height 12). A load speed
// of 0.2 would still fly after two; one of 0.05 would stall after one.
TEST_F(TarnelWindow, TwoSlowDownsFromTheLoadSpeedStallTheFirstFlightAndASpeedUpResumesIt) {
    const Frame start = grabFrame();
    typeKeys("kks");
    ASSERT_TRUE(awaitKeysHandled(start))
        << "k k s should leave the first ring where it stands, the speed being 0.1 - 0.05 - "
           "0.05 (about 7.45e-10)";
    EXPECT_TRUE(staysStill()) << "the first ring moves at a speed of 0.1 - 0.05 - 0.05";
    type(letter('j'));
    EXPECT_TRUE(awaitChange(start, keyTimeout)) << "j did not resume the stalled flight";
}

TEST_F(TarnelWindow, OneSlowDownFromTheLoadSpeedStillFlies) {
    const Frame start = grabFrame();
    typeKeys("ks");
    EXPECT_TRUE(awaitChange(start, keyTimeout))
        << "k s should fly at 0.1 - 0.05, but the first ring does not move";
}

}  // namespace
