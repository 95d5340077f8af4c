// Where the savers put each monitor's picture in a window over the desk, and
// whether those pictures leave anything of the window to clear. The
// expected viewports are worked out by hand: OpenGL counts a viewport's rows
// from the window's bottom, the desktops count a monitor's from the screen's
// top.
#include "saver/monitors.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Desk {
    std::string name;
    std::vector<ScreenRect> monitors;
    ScreenRect window;
    std::vector<Viewport> viewports;
    bool covered;  // whether the viewports cover the whole window
};

void PrintTo(const Desk& row, std::ostream* out) {
    *out << row.name;
}

std::string describe(const std::vector<Viewport>& viewports) {
    std::string text;
    for (const Viewport& view : viewports) {
        text += "(" + std::to_string(view.x) + ", " + std::to_string(view.y) + ") " +
                std::to_string(view.width) + " × " + std::to_string(view.height) + "; ";
    }
    return text;
}

class MonitorViewports : public ::testing::TestWithParam<Desk> {};

TEST_P(MonitorViewports, PutEachMonitorsPictureWhereItShowsTheWindow) {
    const Desk& desk = GetParam();
    const std::vector<Viewport> viewports = monitorViewports(desk.monitors, desk.window);
    EXPECT_EQ(describe(viewports), describe(desk.viewports)) << "the viewports";
    EXPECT_EQ(coverWindow(viewports, desk.window.width, desk.window.height), desk.covered)
        << "whether they cover the window";
}

INSTANTIATE_TEST_SUITE_P(
    Desks, MonitorViewports,
    ::testing::Values(Desk{"twoSideBySide",
                           {{0, 0, 640, 480}, {640, 0, 640, 480}},
                           {0, 0, 1280, 480},
                           {{0, 0, 640, 480}, {640, 0, 640, 480}},
                           true},
                      // The smaller monitor's picture at the window's top, black below it.
                      Desk{"ofDifferentSizes",
                           {{0, 0, 800, 600}, {800, 0, 640, 480}},
                           {0, 0, 1440, 600},
                           {{0, 0, 800, 600}, {800, 120, 640, 480}},
                           false},
                      // Windows' primary at (0, 0) on the right: the window starts left of it.
                      Desk{"thePrimaryOnTheRight",
                           {{0, 0, 640, 480}, {-640, 0, 640, 480}},
                           {-640, 0, 1280, 480},
                           {{640, 0, 640, 480}, {0, 0, 640, 480}},
                           true},
                      Desk{"oneAboveTheOther",
                           {{0, 0, 640, 480}, {0, 480, 640, 480}},
                           {0, 0, 640, 960},
                           {{0, 480, 640, 480}, {0, 0, 640, 480}},
                           true},
                      Desk{"aboveThePrimary",
                           {{0, 0, 640, 480}, {0, -480, 640, 480}},
                           {0, -480, 640, 960},
                           {{0, 0, 640, 480}, {0, 480, 640, 480}},
                           true},
                      // A monitor beyond the window shows none of it; one cut by it is
                      // drawn whole, at its size, and covers the rest of the window.
                      Desk{"oneBeyondTheWindowOneCutByIt",
                           {{0, 0, 640, 480}, {640, 0, 640, 480}, {1280, 0, 640, 480}},
                           {0, 0, 960, 480},
                           {{0, 0, 640, 480}, {640, 0, 640, 480}},
                           true},
                      // Mirrored screens list one rectangle twice.
                      Desk{"mirrored",
                           {{0, 0, 640, 480}, {0, 0, 640, 480}},
                           {0, 0, 640, 480},
                           {{0, 0, 640, 480}},
                           true},
                      // As many pixels as the window has, but two of them overlap and the
                      // right of the window is bare.
                      Desk{"overlapping",
                           {{0, 0, 640, 480}, {320, 0, 640, 480}},
                           {0, 0, 1280, 480},
                           {{0, 0, 640, 480}, {320, 0, 640, 480}},
                           false},
                      // A monitor of no size is none.
                      Desk{
                          "ofNoSize", {{0, 0, 0, 480}}, {0, 0, 512, 512}, {{0, 0, 512, 512}}, true},
                      Desk{"noneListed", {}, {0, 0, 512, 512}, {{0, 0, 512, 512}}, true},
                      Desk{"noneShowingTheWindow",
                           {{2000, 0, 640, 480}},
                           {0, 0, 512, 512},
                           {{0, 0, 512, 512}},
                           true}),
    [](const ::testing::TestParamInfo<Desk>& row) { return row.param.name; });

}  // namespace
