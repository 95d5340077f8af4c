#include "window_fixture.h"

// WIFEXITED and its kin, which glibc defines in a header of its own.
#include <sys/wait.h>  // IWYU pragma: keep

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "camera.h"
#include "frame.h"
#include "layout_checks.h"
#include "scene.h"
#include "vec3.h"
#include "x_session.h"

XServer* TarnelWindow::server_ = nullptr;

FrameWidths frameWidths() {
    FrameWidths widths;
    const char* given = std::getenv("TARNEL_WINDOW_FRAME");
    if (given != nullptr) std::istringstream(given) >> widths.left >> widths.top;
    return widths;
}

namespace {

// Why a picture is not yet one the program drew: the program draws its scene
// on black, and a browser shows its window blank, in a light grey, until the
// page has drawn. Empty once it is the program's.
std::string notTheProgramsPicture(const Frame& frame) {
    if (drawnColumns(frame).second < 0) return "nothing drawn yet";
    const int w = frame.width;
    const int h = frame.height;
    for (const Pixel corner :
         {Pixel{0, 0}, Pixel{w - 1, 0}, Pixel{0, h - 1}, Pixel{w - 1, h - 1}}) {
        if (classify(frame.at(corner)) != Colour::Black) {
            return "a corner is not black: not the program's picture yet";
        }
    }
    return "";
}

}  // namespace

std::string testName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

::testing::AssertionResult awaitWhileRunning(const Program& program,
                                             const std::function<std::string()>& problem,
                                             milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::string wrong = problem();
        if (wrong.empty()) return ::testing::AssertionSuccess();
        const std::string ended = program.ending();
        if (!ended.empty()) return ::testing::AssertionFailure() << wrong << ": " << ended;
        if (Clock::now() > deadline) {
            return ::testing::AssertionFailure() << "after " << timeout.count() << " ms: " << wrong;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

void TarnelWindow::SetUpTestSuite() {
    server_ = new XServer;
}

void TarnelWindow::startServer(const std::string& xvfbScreen) {
    server_ = new XServer(xvfbScreen);
}

void TarnelWindow::TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
}

void TarnelWindow::SetUp() {
    ASSERT_EQ(server_->problem(), "") << "the X server cannot serve the tests";
    startProgram();
}

void TarnelWindow::startProgram(Launch launch) {
    program_ =
        std::make_unique<Program>(*server_, testName() + (launch.native ? "-native" : ""), launch);
    ASSERT_TRUE(program_->hasProcess());
    const std::string window =
        launch.windowSize ? "no viewable window of " + std::to_string(launch.windowSize->first) +
                                " × " + std::to_string(launch.windowSize->second)
                          : "no viewable window named " + launch.windowName;
    ASSERT_TRUE(awaitWhileRunning(
        *program_, [&] { return program_->findWindow() ? "" : window; }, startTimeout));
    program_->focus();
    // A compositor that has not yet activated the window drops the keys
    // typed at it, as a busy machine shows.
    if (windowManagerPlacesWindows()) {
        ASSERT_TRUE(awaitWhileRunning(
            *program_,
            [&] {
                return program_->isActive() ? ""
                                            : "the window manager did not make the window active";
            },
            startTimeout));
    }
    // The program draws only once it has set up its key handler: once its
    // own picture shows, the keys typed reach it. A browser's blank window,
    // which a busy machine can show for long, is not that picture: until
    // the page has first been painted, the browser drops the keys typed.
    ASSERT_TRUE(awaitFrame(notTheProgramsPicture, startTimeout));
    // A browser's first frames of a page may still differ from the next by
    // a rounding, and a page that fits its canvas to the window anew starts
    // again from a blank one: the tests begin from the picture once it
    // stands, the program's and the same in three grabs in a row.
    Frame before = grabFrame();
    int same = 0;
    ASSERT_TRUE(awaitWhileRunning(
        *program_,
        [&] {
            std::this_thread::sleep_for(settlePeriod);
            const Frame now = grabFrame();
            same = now == before && notTheProgramsPicture(now).empty() ? same + 1 : 0;
            before = now;
            return same == 2 ? "" : "the program's first picture did not stand still";
        },
        startTimeout));
}

void TarnelWindow::TearDown() {
    if (HasFailure() && screenshots_ == 0) std::cerr << saveScreenshot() << "\n";
    closeProgram();
}

void TarnelWindow::closeProgram() {
    if (!program_) return;
    if (program_->hasProcess()) {
        const std::optional<int> status = program_->close();
        if (!status) {
            ADD_FAILURE() << "the program did not end on the close request";
        } else {
            EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
        }
    }
    // On a busy machine the server may keep an ended program's connection,
    // and with it its window, for a second or more: the next program's
    // window, found by its name or size, is not to be that one.
    EXPECT_TRUE(waitUntil([&] { return !program_->windowShown(); }, exitTimeout))
        << "the ended program's window still shows after " << exitTimeout.count() << " ms";
    EXPECT_EQ(program_->output(), "") << "the program wrote to stdout";
    EXPECT_EQ(program_->errors(), "") << "the program wrote to stderr";
    program_.reset();
}

Frame TarnelWindow::grabFrame() {
    lastFrame_ = program_->grabFrame();
    // The X window found may go while the program draws on: Wine, on a busy
    // machine, replaces the one a preview draws in. Then the program's
    // window is found anew, by the same name or size.
    if (lastFrame_.empty() && program_->findWindow()) lastFrame_ = program_->grabFrame();
    return lastFrame_;
}

void TarnelWindow::typeKeys(const std::string& keys) {
    for (const char key : keys) type(letter(key));
}

::testing::AssertionResult TarnelWindow::awaitFrame(
    const std::function<std::string(const Frame&)>& mismatch, milliseconds timeout) {
    const auto mismatchNow = [&] { return mismatch(grabFrame()); };
    ::testing::AssertionResult seen = awaitWhileRunning(*program_, mismatchNow, timeout);
    if (!seen) seen << saveScreenshot();
    return seen;
}

::testing::AssertionResult TarnelWindow::awaitStack(int peg, milliseconds timeout,
                                                    const Vec3& eye) {
    return awaitFrame([&](const Frame& frame) { return stackMismatch(frame, peg, eye); }, timeout);
}

::testing::AssertionResult TarnelWindow::awaitSame(const Frame& expected, milliseconds timeout) {
    return awaitFrame(
        [&](const Frame& frame) { return frame == expected ? "" : "the picture differs"; },
        timeout);
}

::testing::AssertionResult TarnelWindow::awaitChange(const Frame& from, milliseconds timeout) {
    return awaitFrame(
        [&](const Frame& frame) {
            return frame.empty() || frame == from ? "the picture did not change" : "";
        },
        timeout);
}

::testing::AssertionResult TarnelWindow::awaitSolveBegun() {
    return awaitFrame(
        [](const Frame& frame) {
            return frame.empty() || stackMismatch(frame, 0).empty()
                       ? "the solve has not begun: the whole stack still stands on the left peg"
                       : "";
        },
        keyTimeout);
}

::testing::AssertionResult TarnelWindow::awaitSolveProgress(
    const std::function<std::string(const Frame&)>& mismatch) {
    const auto start = Clock::now();
    Frame last = grabFrame();
    auto lastChange = start;
    for (;;) {
        const Frame frame = grabFrame();
        const std::string problem = mismatch(frame);
        if (problem.empty()) return ::testing::AssertionSuccess();
        const auto now = Clock::now();
        if (!(frame == last)) {
            last = frame;
            lastChange = now;
        }
        const std::string ended = program_->ending();
        if (!ended.empty()) {
            return ::testing::AssertionFailure() << problem << ": " << ended << saveScreenshot();
        }
        const auto still = std::chrono::duration_cast<milliseconds>(now - lastChange);
        if (still > keyTimeout) {
            const bool begun = !stackMismatch(frame, 0).empty();
            return ::testing::AssertionFailure()
                   << (begun ? "the solve stopped"
                             : "the solve has not begun: the whole stack stands on the left peg")
                   << ": the picture has stood still for " << still.count() << " ms, "
                   << std::chrono::duration_cast<milliseconds>(lastChange - start).count()
                   << " ms into the wait; last seen: " << problem << saveScreenshot();
        }
        if (now - start > solveTimeout) {
            return ::testing::AssertionFailure()
                   << "after " << solveTimeout.count()
                   << " s of a solve still moving; last seen: " << problem << saveScreenshot();
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

::testing::AssertionResult TarnelWindow::staysStill() {
    const Frame before = grabFrame();
    std::this_thread::sleep_for(stillPeriod);
    if (grabFrame() == before) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the picture changed";
}

::testing::AssertionResult TarnelWindow::awaitKeysHandled(const Frame& before) {
    type(letter('x'));
    auto moved = awaitChange(before, keyTimeout);
    if (!moved) return moved << " (waiting for x to show)";
    type(letter('X'));
    return awaitSame(before, keyTimeout) << " (waiting for X to bring the picture back)";
}

::testing::AssertionResult TarnelWindow::check(const std::string& problems) {
    if (problems.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems << saveScreenshot();
}

std::string TarnelWindow::saveScreenshot(const Frame& frame, const std::string& what) {
    if (frame.empty()) return " (no picture of " + what + " to keep)";
    const std::string path = std::filesystem::current_path().string() + "/" + testName() + "-" +
                             std::to_string(++screenshots_) + ".png";
    if (!writePng(path, frame)) {
        return " (could not write " + path + ")";
    }
    return "\nscreenshot of " + what + ": " + path;
}
