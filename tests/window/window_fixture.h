// The fixture of every real-window test: one X server for the test program,
// a fresh program for each test, and ways to wait for what its window shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "camera.h"
#include "frame.h"
#include "x_session.h"

// Each wait is on a condition, with room for a busy machine of two cores
// that runs other tests beside, browsers and Wine among them.
constexpr seconds startTimeout{90};
constexpr seconds keyTimeout{30};
constexpr seconds solveTimeout{300};
// The width and height of the window the program first opens.
constexpr int firstWindowSize = 512;
// How long a picture has to stay the same to count as standing still.
constexpr milliseconds stillPeriod{1000};
// How long the first picture has to stay the same before a test begins.
constexpr milliseconds settlePeriod{150};

// How far the drawing area lies right of and below the window's outer corner:
// the widths of the frame to its left and above it, which the system draws
// around the window. Here, with no window manager, X draws no frame and the
// drawing area is the whole window; a system that frames windows itself has
// its widths given in TARNEL_WINDOW_FRAME, as "LEFT TOP".
struct FrameWidths {
    int left = 0, top = 0;
};

FrameWidths frameWidths();

// The running test's name, for the files named after it: a test of a table
// has its row's name after a slash, written as a dash.
std::string testName();

// Polls until the problem named is gone (an empty text), up to the timeout;
// a failure says what was wrong last. Once the program has ended, no window
// or picture of its can come, so the failure comes at once, saying too how
// it ended and what it wrote.
::testing::AssertionResult awaitWhileRunning(const Program& program,
                                             const std::function<std::string()>& problem,
                                             milliseconds timeout);

class TarnelWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // For a suite's own SetUpTestSuite: its server, an Xvfb with that screen.
    static void startServer(const std::string& xvfbScreen);
    static const XServer& server() { return *server_; }
    // Starts the program as asked and waits until its first picture stands;
    // SetUp starts the one each test begins with.
    void startProgram(Launch launch = {});
    // Asks the program to close and checks that it ended well, printing
    // nothing; TearDown does it for the last one started.
    void closeProgram();

    Program& program() { return *program_; }
    // Whether a window manager places the windows, rather than the program.
    static bool windowManagerPlacesWindows() { return server_->placesWindows(); }
    Frame grabFrame();
    void type(const Key& key, int times = 1) { program_->type(key, times); }
    // Types the keys of a word, one press each.
    void typeKeys(const std::string& keys);

    // Polls frames until one has no mismatch, or the timeout passes.
    ::testing::AssertionResult awaitFrame(const std::function<std::string(const Frame&)>& mismatch,
                                          milliseconds timeout);
    ::testing::AssertionResult awaitStack(int peg, milliseconds timeout,
                                          const Vec3& eye = startingEye);
    ::testing::AssertionResult awaitSame(const Frame& expected, milliseconds timeout);
    ::testing::AssertionResult awaitChange(const Frame& from, milliseconds timeout);
    // After s: waits until the whole stack no longer stands on the left peg,
    // as once the first ring has lifted. A picture that differs from the
    // first by a pixel or two is not a solve begun.
    ::testing::AssertionResult awaitSolveBegun();
    // Polls frames of a solve under way until one has no mismatch: for as
    // long as the picture goes on changing, up to solveTimeout. A picture
    // that stands still for keyTimeout is a solve that has stopped. Either
    // way the failure says what the last picture showed.
    ::testing::AssertionResult awaitSolveProgress(
        const std::function<std::string(const Frame&)>& mismatch);
    // The picture stays as it is for a while.
    ::testing::AssertionResult staysStill();
    // Waits until every key typed so far has been handled: an x, which moves
    // the picture, and an X, which brings back the given picture of before.
    ::testing::AssertionResult awaitKeysHandled(const Frame& before);

    // Checks a picture; on a mismatch the message, and a screenshot of it.
    ::testing::AssertionResult check(const std::string& problems);

    // Keeps the last picture taken, or the one given, for a failure; says
    // where.
    std::string saveScreenshot() { return saveScreenshot(lastFrame_, "the window"); }
    std::string saveScreenshot(const Frame& frame, const std::string& what);

private:
    static XServer* server_;
    std::unique_ptr<Program> program_;
    Frame lastFrame_;
    int screenshots_ = 0;
};
