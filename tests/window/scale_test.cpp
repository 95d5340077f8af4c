// The first window on a desktop scaled by its settings, which put Xft.dpi in
// the X server's resource database (96 dpi is a scale of 1): 512 × 512
// logical pixels, as many device pixels as the scale makes them, drawn as
// the window of 512 is when resized to that size; the keys and a solve as
// at any size. Values that are no positive number mean no scaling, and a
// window larger than the screen is limited to it, square.
//
// Under Wine the Windows program takes its scale from its prefix's system
// DPI instead, which CTest sets to the value that the tests of the run name
// last (it picks them by it, as "*/dpi192"); the X resources are set all the
// same.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "camera.h"
#include "frame.h"
#include "layout_checks.h"
#include "vec3.h"
#include "window_fixture.h"
#include "x_session.h"

// Last: Xlib defines macros such as None and Bool that clash with GoogleTest.
#include <X11/Xlib.h>

namespace {

// The screen: wider than high, with room for a window of 1024 and the frame
// that Windows draws around it. Weston's output has the same size.
constexpr int screenWidth = 2560;
constexpr int screenHeight = 1600;

// The resource database as xrdb leaves it for one Xft.dpi value.
std::string dpiResource(const std::string& value) {
    return "Xft.dpi:\t" + value + "\n";
}

// A desktop whose resource database holds the given text, or none.
class ScaledDesktop : public TarnelWindow {
protected:
    // In place of the window tests' own: a screen with room for the scaled
    // window, which GoogleTest calls for this suite instead.
    // cppcheck-suppress duplInheritedMember
    static void SetUpTestSuite() {
        startServer(std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24");
    }
    void SetUp() override {
        ASSERT_EQ(server().problem(), "") << "the X server cannot serve the tests";
        server().setResources(resources());
        startProgram(launch());
    }
    virtual std::optional<std::string> resources() const = 0;
    virtual Launch launch() const { return {}; }
};

struct FirstSize {
    std::string name;                      // the row's name, after the test's
    std::optional<std::string> resources;  // none: no resource database at all
    int side;                              // the window's width and height
    bool displayOption = false;            // the display named by -display
};

std::string rowName(const ::testing::TestParamInfo<FirstSize>& row) {
    return row.param.name;
}

// A failure names the row by its resources, on one line.
void PrintTo(const FirstSize& row, std::ostream* out) {
    *out << row.name << ": ";
    if (!row.resources) {
        *out << "no resources";
    } else {
        *out << "resources '";
        for (const char c : *row.resources) {
            if (c == '\n') {
                *out << "\\n";
            } else if (c == '\t') {
                *out << "\\t";
            } else {
                *out << c;
            }
        }
        *out << "'";
    }
    *out << (row.displayOption ? ", through -display, " : ", ") << row.side << " pixels square";
}

class FirstWindow : public ScaledDesktop, public ::testing::WithParamInterface<FirstSize> {
protected:
    std::optional<std::string> resources() const override { return GetParam().resources; }
    Launch launch() const override {
        Launch launch;
        launch.displayOption = GetParam().displayOption;
        return launch;
    }
};

// Each program also ends cleanly on the close request and prints nothing, as
// the fixture checks for every test.
TEST_P(FirstWindow, IsSquareAtTheScaledSizeAndShowsTheWholeScene) {
    const int side = GetParam().side;
    const std::optional<Placement> placement = program().placement();
    if (!placement) FAIL() << "the window's attributes could not be read";
    EXPECT_EQ(placement->width, side) << "the first window's width";
    EXPECT_EQ(placement->height, side) << "the first window's height";
    EXPECT_TRUE(awaitFrame(
        [&](const Frame& frame) {
            return frame.width == side && frame.height == side
                       ? stackMismatch(frame, 0)
                       : "not " + std::to_string(side) + " pixels square yet";
        },
        keyTimeout));
}

// 512 × the dpi / 96, rounded; the screen's shorter side at most.
INSTANTIATE_TEST_SUITE_P(
    Dpi, FirstWindow,
    ::testing::Values(
        FirstSize{"dpi192", dpiResource("192"), 1024}, FirstSize{"dpi144", dpiResource("144"), 768},
        FirstSize{"dpi120", dpiResource("120"), 640}, FirstSize{"dpi96", dpiResource("96"), 512},
        FirstSize{"none", std::nullopt, 512},
        // Among a desktop's other resources, and with blanks
        // after it, as a hand-written file may have it.
        FirstSize{"dpi144AmongOthers",
                  "Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t144  \n"
                  "Xft.hinting:\t1\n",
                  768},
        FirstSize{"otherResourcesOnly", "Xft.antialias:\t1\nXcursor.size:\t24\n", 512},
        // 512 × 9600 / 96 would be 51200.
        FirstSize{"hugeDpi9600", dpiResource("9600"), screenHeight},
        // GLUT opens the display that its -display option names, and the
        // scale is that display's, whatever DISPLAY says (here nothing).
        FirstSize{"dpi192OfTheDisplayOption", dpiResource("192"), 1024, true},
        // No positive number: no scaling, and nothing said about it.
        FirstSize{"abc", dpiResource("abc"), 512}, FirstSize{"zero", dpiResource("0"), 512},
        FirstSize{"minus96", dpiResource("-96"), 512},
        // Not 1024: a negative dpi is no scale, whatever its size.
        FirstSize{"minus192", dpiResource("-192"), 512}, FirstSize{"empty", dpiResource(""), 512},
        FirstSize{"numberThenText", dpiResource("192dpi"), 512},
        FirstSize{"notANumber", dpiResource("nan"), 512}),
    rowName);

// A screen too small for the scaled window: at 192 dpi, 1024 pixels high.
// The window and the frame that the system draws around it both stay on
// the screen, so the window is as large as fits with its frame (its left,
// right and bottom edges as wide as the left one), and square.
class SmallScreen : public TarnelWindow {
protected:
    // cppcheck-suppress duplInheritedMember
    static void SetUpTestSuite() { startServer("1280x1024x24"); }
    void SetUp() override {
        ASSERT_EQ(server().problem(), "") << "the X server cannot serve the tests";
        server().setResources(dpiResource("192"));
        startProgram();
    }
};

TEST_F(SmallScreen, TheWindowAt192DpiFitsWithItsFrameAndIsSquare) {
    const FrameWidths frame = frameWidths();
    Display* display = server().display();
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    const int side =
        std::min({2 * firstWindowSize, width - 2 * frame.left, height - frame.top - frame.left});
    const std::optional<Placement> placement = program().placement();
    if (!placement) FAIL() << "the window's attributes could not be read";
    EXPECT_EQ(placement->width, side) << "the window's width on a screen " << height << " high";
    EXPECT_EQ(placement->height, side) << "the window's height on a screen " << height << " high";
    if (windowManagerPlacesWindows()) return;
    EXPECT_GE(placement->y - frame.top, 0) << "the frame's top edge lies above the screen";
    EXPECT_LE(placement->y + placement->height + frame.left, height)
        << "the frame's bottom edge lies below the screen";
}

struct ScaledSize {
    std::string dpi;
    int side;
};

// A desktop at a good dpi, and the size that it gives the window.
class ScaledWindow : public ScaledDesktop, public ::testing::WithParamInterface<ScaledSize> {
protected:
    std::optional<std::string> resources() const override { return dpiResource(GetParam().dpi); }
};

// The reference is this build's own program (under Wine, the Linux program),
// opened on a desktop at 96 dpi and resized to the scaled window's size.
TEST_P(ScaledWindow, IsTheUnscaledWindowResizedToItsSizePixelForPixel) {
    const int side = GetParam().side;
    ASSERT_TRUE(awaitFrame(
        [&](const Frame& frame) {
            return frame.width == side && frame.height == side
                       ? ""
                       : "the scaled window is not " + std::to_string(side) + " pixels square";
        },
        keyTimeout));
    const Frame scaled = grabFrame();
    closeProgram();
    server().setResources(dpiResource("96"));
    startProgram(nativeLaunch());
    ASSERT_TRUE(awaitFrame(
        [](const Frame& frame) {
            return frame.width == firstWindowSize && frame.height == firstWindowSize
                       ? ""
                       : "the unscaled window is not 512 pixels square";
        },
        keyTimeout));
    program().resize(side, side);
    EXPECT_TRUE(
        awaitFrame([&](const Frame& frame) { return pixelMismatch(frame, scaled); }, keyTimeout))
        << "the scaled window against the unscaled one resized to " << side << " × " << side;
}

void PrintTo(const ScaledSize& row, std::ostream* out) {
    *out << "Xft.dpi " << row.dpi << ", " << row.side << " pixels square";
}

std::string sizeName(const ::testing::TestParamInfo<ScaledSize>& row) {
    return "dpi" + row.param.dpi;
}

// Enough presses of j to solve in seconds, as the window tests solve.
constexpr int fastSolve = 30;

TEST_P(ScaledWindow, EyeKeysAndASolveWorkInIt) {
    const Frame start = grabFrame();
    ASSERT_EQ(start.width, GetParam().side) << "the scaled window's width";
    const int presses = 5;
    type(letter('z'), presses);
    EXPECT_TRUE(awaitStack(0, keyTimeout, startingEye + Vec3{0, 0, presses}))
        << "z did not move the eye back";
    type(letter('Z'), presses);
    ASSERT_TRUE(awaitSame(start, keyTimeout)) << "Z did not bring the eye forward again";
    type(letter('j'), fastSolve);
    type(letter('s'));
    ASSERT_TRUE(awaitChange(start, keyTimeout)) << "s did not start the solve";
    ASSERT_TRUE(awaitSolveBegun()) << "s did not start the solve";
    EXPECT_TRUE(awaitSolveProgress([](const Frame& frame) { return stackMismatch(frame, 2); }))
        << "the solve did not end on the right peg";
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledWindow,
                         ::testing::Values(ScaledSize{"192", 1024}, ScaledSize{"144", 768}),
                         sizeName);

}  // namespace
