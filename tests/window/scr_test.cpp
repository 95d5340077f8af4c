// tarnel.scr, the Windows screen saver, under Wine, as Windows runs it: with
// /s over the whole desktop, above other windows, tarnel's picture at its
// size with the cursor hidden, until a key (Alt and F10, system keys, too),
// a button or a move of the pointer, one at a time; with /p filling the
// window that it is given, as that window is resized, until it goes, and
// not at all for a bad one; for its settings, a message box. TARNEL_SAVER is
// the command that starts it, TARNEL_PREVIEW_PARENT the one that opens a
// window to give it, TARNEL_WINDOW_STYLE the one that reads a window's
// extended style from another process (the words of each split at spaces),
// and TARNEL_WINEPREFIX their Wine prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "camera.h"
#include "frame.h"
#include "window_fixture.h"
#include "x_session.h"

// Last: Xlib defines macros such as None and Bool that clash with GoogleTest.
#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace {

// The user's input ends the full-screen saver at once: its window goes
// within this time.
constexpr milliseconds endTimeout{2000};
// The preview's window, as the Screen Saver Settings' small picture of a
// screen is, wider than high.
constexpr std::pair<int, int> previewSize{320, 240};
const std::string messageBoxTitle = "tarnel screen saver";
// The extended style's bit of a window that stays above all others but
// the topmost, the taskbar among them (WS_EX_TOPMOST in Windows' headers).
constexpr unsigned long topmostStyle = 0x8;
// Keys that reach a Windows program as system keys (WM_SYSKEYDOWN), not as
// plain ones.
const Key alt{XK_Alt_L, false, "Alt"};
const Key f10{XK_F10, false, "F10"};

// The words of the command in the variable, then the arguments.
std::vector<std::string> command(const char* variable, const std::vector<std::string>& arguments) {
    const char* text = std::getenv(variable);
    std::vector<std::string> words;
    std::istringstream split(text == nullptr ? "" : text);
    for (std::string word; split >> word;) words.push_back(word);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

Launch saver(const std::vector<std::string>& arguments, const std::string& windowName = "tarnel",
             std::optional<std::pair<int, int>> windowSize = std::nullopt) {
    return {false, false, command("TARNEL_SAVER", arguments), windowName, windowSize};
}

std::string exitedWell(const std::optional<int>& status) {
    return status ? describeStatus(*status) : "still running";
}

// How many pixels of the cursor that X shows are not transparent; -1 when it
// cannot say.
int shownCursorPixels(Display* display) {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (cursor == nullptr) return -1;
    const int count = static_cast<int>(
        std::count_if(cursor->pixels,
                      cursor->pixels + static_cast<std::ptrdiff_t>(cursor->width) * cursor->height,
                      [](unsigned long pixel) { return (pixel >> 24) != 0; }));
    XFree(cursor);
    return count;
}

// Counts the top-level windows that X maps from now on: the windows that any
// program of Wine's shows.
class MapWatch {
public:
    explicit MapWatch(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        if (display_ == nullptr) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~MapWatch() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;
    int mapped() {
        if (display_ == nullptr) return -1;
        XSync(display_, False);
        int count = 0;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapNotify) ++count;
        }
        return count;
    }

private:
    Display* display_;
};

// The saver's tests, each with the X server of its suite, and every program
// of the prefix ended with it, even one that a failed test left running.
class SaverTest : public TarnelWindow {
protected:
    // cppcheck-suppress duplInheritedMember
    static void TearDownTestSuite() {
        const char* prefix = std::getenv("TARNEL_WINEPREFIX");
        if (prefix != nullptr) {
            setenv("WINEPREFIX", prefix, 1);
            if (std::system("wineserver --kill 2>/dev/null") != 0) {
                std::cerr << "no Wine server left to end\n";
            }
        }
        TarnelWindow::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_EQ(server().problem(), "") << "the X server cannot serve the tests";
    }
    static Display* display() { return server().display(); }
    static int screenWidth() { return DisplayWidth(display(), DefaultScreen(display())); }
    static int screenHeight() { return DisplayHeight(display(), DefaultScreen(display())); }
    // Tarnel's own first picture, the Linux program's, at the given size,
    // against the picture; the part of it given by the corner, as large as
    // the picture.
    ::testing::AssertionResult isTarnelsFirstPicture(const Frame& picture, int width, int height,
                                                     Pixel corner = {0, 0}) {
        closeProgram();
        startProgram(nativeLaunch());
        program().resize(width, height);
        return awaitFrame(
            [&](const Frame& frame) {
                if (frame.width != width || frame.height != height) {
                    return "tarnel's window is not " + std::to_string(width) + " × " +
                           std::to_string(height) + " yet";
                }
                return pixelMismatch(crop(frame, corner, picture.width, picture.height), picture);
            },
            keyTimeout);
    }
};

// The full-screen saver, started for each test. Wine takes a window of the
// whole screen for one that a window manager manages, and waits up to 2 s
// for the manager's mark on it before it takes it away.
class FullScreen : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        startProgram(saver({"/s"}));
        program().markShown();
    }
};

TEST_F(FullScreen, CoversTheDesktopWithTarnelsFirstPictureAtItsSize) {
    const std::optional<Placement> placement = program().placement();
    if (!placement) FAIL() << "the saver's window could not be read";
    EXPECT_EQ(placement->x, 0) << "the window's left edge";
    EXPECT_EQ(placement->y, 0) << "the window's top edge";
    EXPECT_EQ(placement->width, screenWidth()) << "the window's width against the desktop's";
    EXPECT_EQ(placement->height, screenHeight()) << "the window's height against the desktop's";
    EXPECT_EQ(shownCursorPixels(server().display()), 0)
        << "pixels of the cursor shown over the saver's window";
    const Frame picture = grabFrame();
    EXPECT_TRUE(isTarnelsFirstPicture(picture, screenWidth(), screenHeight()))
        << "the saver's picture at its first rest against tarnel's first picture at "
        << screenWidth() << " × " << screenHeight() << saveScreenshot(picture, "the saver");
}

TEST_F(FullScreen, IsTopmostAsAnotherProgramSeesIt) {
    Program reader(server(), testName() + "-style",
                   {false, false, command("TARNEL_WINDOW_STYLE", {"tarnel"}), ""});
    const std::optional<int> status = reader.awaitEnd(startTimeout);
    ASSERT_EQ(exitedWell(status), "exit status 0")
        << "no window titled tarnel found from another process: " << reader.errors();
    unsigned long style = 0;
    std::istringstream(reader.output()) >> std::hex >> style;
    EXPECT_NE(style & topmostStyle, 0UL)
        << "the saver's window is not topmost: its extended style is " << reader.output();
    EXPECT_TRUE(program().running()) << "reading its style ended the saver";
}

TEST_F(FullScreen, AJitterOfAPixelOrTwoDoesNotEndIt) {
    const Frame first = grabFrame();
    // From where the pointer stood, out by two pixels along each axis, where
    // it stays: Wine may see only the last of moves that come together.
    for (const std::pair<int, int>& move :
         std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 1}}) {
        XTestFakeRelativeMotionEvent(server().screen(), move.first, move.second, CurrentTime);
        XSync(server().screen(), False);
    }
    // The first rest ends and the solve starts, frames after the moves.
    EXPECT_TRUE(awaitChange(first, keyTimeout)) << "the saver did not go on drawing";
    EXPECT_TRUE(program().running()) << "the pointer's jitter ended the saver";
    EXPECT_TRUE(program().windowShown()) << "the pointer's jitter took the saver's window away";
}

TEST_F(FullScreen, ASecondOneEndsAtOnceAndLeavesTheFirstRunning) {
    const Frame first = grabFrame();
    MapWatch watch(server().name());
    Program second(server(), testName() + "-second", saver({"/s"}));
    const std::optional<int> status = second.awaitEnd(startTimeout);
    EXPECT_EQ(exitedWell(status), "exit status 0") << "the second /s, while the first runs";
    EXPECT_EQ(watch.mapped(), 0) << "the second /s showed a window";
    EXPECT_EQ(second.output() + second.errors(), "") << "the second /s wrote";
    EXPECT_TRUE(program().running()) << "the second /s ended the first";
    EXPECT_TRUE(awaitChange(first, keyTimeout)) << "the first saver no longer draws";
}

struct Ending {
    std::string name;
    std::function<void(const Program&, Display* screen)> act;
};

void PrintTo(const Ending& row, std::ostream* out) {
    *out << row.name;
}

class FullScreenEnd : public FullScreen, public ::testing::WithParamInterface<Ending> {};

TEST_P(FullScreenEnd, EndsItAtOnce) {
    GetParam().act(program(), server().screen());
    EXPECT_TRUE(waitUntil([&] { return !program().windowShown(); }, endTimeout))
        << GetParam().name << " did not take the saver's window away within " << endTimeout.count()
        << " ms";
    EXPECT_EQ(exitedWell(program().awaitEnd(exitTimeout)), "exit status 0")
        << "the saver after " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Input, FullScreenEnd,
    ::testing::Values(Ending{"aKey",
                             [](const Program& saver, Display*) { saver.type(letter('a')); }},
                      Ending{"Alt", [](const Program& saver, Display*) { saver.type(alt); }},
                      Ending{"F10", [](const Program& saver, Display*) { saver.type(f10); }},
                      Ending{"aMouseButton",
                             [](const Program&, Display* screen) {
                                 XTestFakeButtonEvent(screen, 1, True, CurrentTime);
                                 XTestFakeButtonEvent(screen, 1, False, CurrentTime);
                                 XSync(screen, False);
                             }},
                      Ending{"aMoveOf20Pixels",
                             [](const Program&, Display* screen) {
                                 XTestFakeRelativeMotionEvent(screen, 20, 0, CurrentTime);
                                 XSync(screen, False);
                             }}),
    [](const ::testing::TestParamInfo<Ending>& row) { return row.param.name; });

// A window to give the saver, open for each test; its handle as a number.
class WithParent : public SaverTest {
protected:
    void SetUp() override {
        SaverTest::SetUp();
        parent_ = std::make_unique<Program>(
            server(), testName() + "-parent",
            Launch{false, false, command("TARNEL_PREVIEW_PARENT", parentArguments()),
                   "preview parent"});
        ASSERT_TRUE(waitUntil(
            [&] {
                return parent_->findWindow() && parent_->output().find('\n') != std::string::npos;
            },
            startTimeout))
            << "the parent window did not open; it wrote: " << parent_->output()
            << parent_->errors();
        // Its C runtime writes the line's end as Windows does, CR LF.
        std::istringstream line(parent_->output());
        line >> handle_;
    }
    void TearDown() override {
        SaverTest::TearDown();
        if (parent_->hasProcess()) parent_->close();
    }
    // preview_parent's: the size of its drawing area.
    virtual std::vector<std::string> parentArguments() const {
        return {std::to_string(previewSize.first), std::to_string(previewSize.second)};
    }

    // Starts the preview with the arguments and takes its first picture,
    // which should be tarnel's at the given size, the parent's; then closes
    // the parent, which ends the preview. Under Wine the preview's window is
    // an X window of its own at the parent's size, not inside the parent's,
    // and only what lies on the screen is taken: X keeps no pixels beyond
    // its edges.
    void checkPreview(const std::vector<std::string>& arguments, std::pair<int, int> size) {
        startProgram(saver(arguments, "", size));
        const std::optional<Placement> placement = program().placement();
        if (!placement) FAIL() << "the preview's window could not be read";
        const Pixel onScreen{std::max(0, -placement->x), std::max(0, -placement->y)};
        const Frame picture =
            crop(grabFrame(), onScreen, size.first - onScreen.x, size.second - onScreen.y);
        ASSERT_EQ(parent_->close().has_value(), true) << "the parent window did not close";
        EXPECT_EQ(exitedWell(program().awaitEnd(exitTimeout)), "exit status 0")
            << "the preview after its parent window went";
        EXPECT_TRUE(isTarnelsFirstPicture(picture, size.first, size.second, onScreen))
            << "the preview's first picture against tarnel's first picture at the parent's size, "
            << size.first << " × " << size.second << saveScreenshot(picture, "the preview");
    }

    std::unique_ptr<Program> parent_;
    std::string handle_;
};

// The two ways to write the preview's window: after a space, after a colon.
class Preview : public WithParent, public ::testing::WithParamInterface<bool> {};

TEST_P(Preview, FillsTheWindowItIsGivenUntilThatWindowGoes) {
    const std::vector<std::string> arguments = GetParam()
                                                   ? std::vector<std::string>{"/p:" + handle_}
                                                   : std::vector<std::string>{"/p", handle_};
    checkPreview(arguments, previewSize);
}

INSTANTIATE_TEST_SUITE_P(Spellings, Preview, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? "colon" : "space";
                         });

// A parent that grows the moment the preview's window is made in it: after
// the saver has read its size, before the saver's window exists.
class ResizedParent : public WithParent {
protected:
    static constexpr std::pair<int, int> grownSize{400, 300};
    std::vector<std::string> parentArguments() const override {
        std::vector<std::string> arguments = WithParent::parentArguments();
        arguments.push_back(std::to_string(grownSize.first));
        arguments.push_back(std::to_string(grownSize.second));
        return arguments;
    }
};

TEST_F(ResizedParent, PreviewFollowsAResizeWhileItsWindowIsMade) {
    SCOPED_TRACE("the parent grew from " + std::to_string(previewSize.first) + " × " +
                 std::to_string(previewSize.second) + " as the preview's window was made");
    checkPreview({"/p", handle_}, grownSize);
}

// A parent that destroys itself the moment the preview's window is made in
// it: the window given is gone before the preview could be made.
class GoneParent : public WithParent {
protected:
    std::vector<std::string> parentArguments() const override {
        std::vector<std::string> arguments = WithParent::parentArguments();
        arguments.emplace_back("gone");
        return arguments;
    }
};

TEST_F(GoneParent, PreviewEndsWithAnErrorAndShowsNothingWhenItsParentGoesAsItsWindowIsMade) {
    MapWatch watch(server().name());
    Program preview(server(), testName(), saver({"/p", handle_}));
    const std::optional<int> status = preview.awaitEnd(startTimeout);
    if (!status) FAIL() << "the preview did not end once its parent went";
    EXPECT_NE(describeStatus(*status), "exit status 0")
        << "the preview, its parent gone before its window was made";
    EXPECT_EQ(watch.mapped(), 0) << "the preview showed a window";
    EXPECT_EQ(preview.output() + preview.errors(), "") << "the preview wrote";
}

TEST_F(SaverTest, PreviewOfABadWindowEndsAtOnceWithAnErrorAndShowsNothing) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"no number", {"/p"}},
        {"no number after the colon", {"/p:"}},
        {"not a number", {"/p", "abc"}},
        {"a number with letters after it", {"/p", "12ab"}},
        {"a negative number", {"/p", "-5"}},
        {"zero, no window", {"/p", "0"}},
        {"beyond 64 bits", {"/p", "18446744073709551616"}},
        {"a window that does not exist", {"/p", "1234567"}},
        {"a window that does not exist, after a colon", {"/P:1234567"}},
    };
    for (const auto& [what, arguments] : rows) {
        SCOPED_TRACE(what);
        MapWatch watch(server().name());
        Program preview(server(), testName(), saver(arguments));
        const std::optional<int> status = preview.awaitEnd(startTimeout);
        if (!status) FAIL() << "the preview of " << what << " did not end";
        EXPECT_NE(describeStatus(*status), "exit status 0") << "the preview of " << what;
        EXPECT_EQ(watch.mapped(), 0) << "the preview of " << what << " showed a window";
        EXPECT_EQ(preview.output() + preview.errors(), "") << "the preview of " << what << " wrote";
    }
}

struct SettingsCall {
    std::string name;
    std::vector<std::string> arguments;  // OWNER stands for the parent's handle
    bool owned;
};

void PrintTo(const SettingsCall& row, std::ostream* out) {
    *out << row.name << ":";
    for (const std::string& word : row.arguments) *out << " " << word;
    *out << (row.owned ? ", owned" : "");
}

class Settings : public WithParent, public ::testing::WithParamInterface<SettingsCall> {};

TEST_P(Settings, SayThereAreNoneInAMessageBoxThatEnterCloses) {
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& word : arguments) {
        const std::size_t at = word.find("OWNER");
        if (at != std::string::npos) word.replace(at, 5, handle_);
    }
    Program box(server(), testName(), saver(arguments, messageBoxTitle));
    ASSERT_TRUE(waitUntil([&] { return box.findWindow(); }, startTimeout))
        << "no window titled '" << messageBoxTitle << "'";
    Window owner = 0;
    XGetTransientForHint(display(), box.window(), &owner);
    if (GetParam().owned) {
        EXPECT_EQ(owner, parent_->window()) << "the message box is not owned by the window given";
    } else {
        EXPECT_NE(owner, parent_->window()) << "the message box is owned by a window not given";
    }
    box.focus();
    box.type(enter);
    EXPECT_EQ(exitedWell(box.awaitEnd(keyTimeout)), "exit status 0") << "the saver after Enter";
    EXPECT_EQ(box.output() + box.errors(), "") << "the saver wrote";
}

INSTANTIATE_TEST_SUITE_P(Calls, Settings,
                         ::testing::Values(SettingsCall{"slashC", {"/c"}, false},
                                           SettingsCall{"ownedAfterAColon", {"/c:OWNER"}, true},
                                           SettingsCall{"ownedUpperCaseDash", {"-C:OWNER"}, true},
                                           SettingsCall{"noArgument", {}, false},
                                           SettingsCall{"unknownArgument", {"/x"}, false}),
                         [](const ::testing::TestParamInfo<SettingsCall>& row) {
                             return row.param.name;
                         });

}  // namespace
