// tarnel.scr, the Windows screen saver, under Wine, as Windows runs it: with
// /s over the whole desktop, above other windows, tarnel's picture at its
// size with the cursor hidden, until a key (Alt and F10, system keys, too),
// a button or a move of the pointer, one at a time; with /p filling the
// window that it is given, as that window is resized, until it goes, and
// not at all for a bad one; both at the speed kept for the user; for its
// settings, a dialog that keeps that speed. TARNEL_SAVER is
// the command that starts it, TARNEL_PREVIEW_PARENT the one that opens a
// window to give it, TARNEL_WINDOW_STYLE the one that reads a window's
// extended style from another process (the words of each split at spaces),
// and TARNEL_WINEPREFIX their Wine prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "camera.h"
#include "frame.h"
#include "layout_checks.h"
#include "monitors.h"
#include "resident_memory.h"
#include "scene.h"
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
// The extended style's bit of a window that stays above all others but
// the topmost, the taskbar among them (WS_EX_TOPMOST in Windows' headers).
constexpr unsigned long topmostStyle = 0x8;
// Keys that reach a Windows program as system keys (WM_SYSKEYDOWN), not as
// plain ones.
const Key alt{XK_Alt_L, false, "Alt"};
const Key f10{XK_F10, false, "F10"};

Launch saver(const std::vector<std::string>& arguments, const std::string& windowName = "tarnel",
             std::optional<std::pair<int, int>> windowSize = std::nullopt) {
    return {false, false, commandIn("TARNEL_SAVER", arguments), windowName, windowSize};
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

// Ends every program of the tests' prefix, and its Wine server.
void endWineSession() {
    const char* prefix = std::getenv("TARNEL_WINEPREFIX");
    if (prefix == nullptr) return;
    setenv("WINEPREFIX", prefix, 1);
    if (std::system("wineserver --kill 2>/dev/null") != 0) {
        std::cerr << "no Wine server left to end\n";
    }
    // Gone before the next program starts one anew.
    if (std::system("wineserver --wait 2>/dev/null") != 0) {
        std::cerr << "wineserver --wait failed\n";
    }
}

// Ends the prefix's Wine session, then starts its server to last until it
// is ended. Wine's own ends the moment its last program does, and a program
// started just then may join the server that ends, a program started beside
// it a new one: on a busy machine the preview's parent and the preview were
// seen so, in two sessions, the parent's window none of the preview's.
void holdWineSession() {
    endWineSession();
    if (std::getenv("TARNEL_WINEPREFIX") == nullptr) return;
    if (std::system("wineserver --persistent 2>/dev/null") != 0) {
        std::cerr << "the Wine server did not start to last\n";
    }
}

// The saver's tests, each with the X server of its suite, and every program
// of the prefix ended with it, even one that a failed test left running.
class SaverTest : public TarnelWindow {
protected:
    // cppcheck-suppress duplInheritedMember
    static void TearDownTestSuite() {
        endWineSession();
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
        if (picture.empty()) return ::testing::AssertionFailure() << "there is no picture";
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
                   {false, false, commandIn("TARNEL_WINDOW_STYLE", {"tarnel"}), ""});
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
// The two programs, the parent and the saver, share one Wine session.
class WithParent : public SaverTest {
protected:
    // cppcheck-suppress duplInheritedMember
    static void SetUpTestSuite() {
        TarnelWindow::SetUpTestSuite();
        holdWineSession();
    }
    void SetUp() override {
        SaverTest::SetUp();
        parent_ = std::make_unique<Program>(
            server(), testName() + "-parent",
            Launch{false, false, commandIn("TARNEL_PREVIEW_PARENT", parentArguments()),
                   "preview parent"});
        ASSERT_TRUE(awaitWhileRunning(
            *parent_,
            [&] {
                return parent_->findWindow() && parent_->output().find('\n') != std::string::npos
                           ? ""
                           : "the parent window did not open";
            },
            startTimeout))
            << "; it wrote: " << parent_->output() << parent_->errors();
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

// The saver's speed as the Settings keep it for the user, in the registry
// of the tests' prefix, read and written through Wine's reg on the test's
// X server: a reg that starts the prefix's Wine session starts its desktop
// there too, where the programs after it then open their windows.
const std::string settingsKey = "'HKCU\\Software\\tarnel'";

std::string wineReg(const XServer& server, const std::string& arguments) {
    const char* prefix = std::getenv("TARNEL_WINEPREFIX");
    const std::string line = "DISPLAY=" + server.name() + " WINEPREFIX='" +
                             std::string(prefix == nullptr ? "" : prefix) +
                             "' WINEDEBUG=-all wine reg " + arguments + " 2>/dev/null";
    // Its output in a file in the test's own folder, where it runs.
    const std::string output = "wine-reg.out";
    if (std::system((line + " >" + output).c_str()) == -1) return "";
    return readFile(output);
}

// The stored speed's text, where there is one of type REG_SZ.
std::optional<std::string> storedSpeed(const XServer& server) {
    std::istringstream lines(wineReg(server, "query " + settingsKey + " /v ScreenSaverSpeed"));
    for (std::string line; std::getline(lines, line);) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        std::istringstream words(line);
        std::string name;
        std::string type;
        if (words >> name >> type && name == "ScreenSaverSpeed" && type == "REG_SZ") {
            std::string text;
            words >> text;
            return text;
        }
    }
    return std::nullopt;
}

std::string describeStored(const std::optional<std::string>& text) {
    return text ? "'" + *text + "'" : "nothing";
}

// Stores a value as a user or another program might have: of any type, any
// text.
void storeSpeed(const XServer& server, const std::string& type, const std::string& text) {
    wineReg(server,
            "add " + settingsKey + " /v ScreenSaverSpeed /t " + type + " /d '" + text + "' /f");
}

// Stores the text as the Settings would, or, with none, takes the key away.
void storeSpeed(const XServer& server, const std::optional<std::string>& text) {
    if (text) {
        storeSpeed(server, "REG_SZ", *text);
    } else {
        wineReg(server, "delete " + settingsKey + " /f");
    }
}

const std::string dialogTitle = "tarnel screen saver";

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

// The Settings dialog, opened with the arguments given; it fails the test
// unless its window, found by its title, is there.
std::unique_ptr<Program> openDialog(const XServer& server,
                                    const std::vector<std::string>& arguments) {
    auto dialog = std::make_unique<Program>(server, testName(), saver(arguments, dialogTitle));
    EXPECT_TRUE(awaitWhileRunning(
        *dialog,
        [&] { return dialog->findWindow() ? "" : "no window titled '" + dialogTitle + "'"; },
        startTimeout));
    return dialog;
}

// The dialog ended well, printing nothing, with the status given, or by
// itself within a while.
void expectClosed(Program& dialog, const std::string& how,
                  std::optional<int> status = std::nullopt) {
    if (!status) status = dialog.awaitEnd(keyTimeout);
    EXPECT_EQ(exitedWell(status), "exit status 0") << "the saver after " << how;
    EXPECT_EQ(dialog.output() + dialog.errors(), "") << "the saver wrote";
}

class Settings : public WithParent, public ::testing::WithParamInterface<SettingsCall> {};

TEST_P(Settings, OpenTheDialogOwnedByTheWindowGivenWhichEscClosesStoringNothing) {
    storeSpeed(server(), std::nullopt);
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& word : arguments) {
        const std::size_t at = word.find("OWNER");
        if (at != std::string::npos) word.replace(at, 5, handle_);
    }
    const std::unique_ptr<Program> dialog = openDialog(server(), arguments);
    if (dialog->window() == 0) return;
    Window owner = 0;
    XGetTransientForHint(display(), dialog->window(), &owner);
    if (GetParam().owned) {
        EXPECT_EQ(owner, parent_->window()) << "the dialog is not owned by the window given";
    } else {
        EXPECT_NE(owner, parent_->window()) << "the dialog is owned by a window not given";
    }
    dialog->focus();
    dialog->type(escape);
    expectClosed(*dialog, "Esc");
    EXPECT_EQ(describeStored(storedSpeed(server())), "nothing") << "the speed stored after Esc";
}

INSTANTIATE_TEST_SUITE_P(Calls, Settings,
                         ::testing::Values(SettingsCall{"slashC", {"/c"}, false},
                                           SettingsCall{"ownedAfterAColon", {"/c:OWNER"}, true},
                                           SettingsCall{"ownedAfterASpace", {"/c", "OWNER"}, true},
                                           SettingsCall{"ownedUpperCaseDash", {"-C:OWNER"}, true},
                                           SettingsCall{"noArgument", {}, false},
                                           SettingsCall{"unknownArgument", {"/x"}, false}),
                         [](const ::testing::TestParamInfo<SettingsCall>& row) {
                             return row.param.name;
                         });

const Key homeKey{XK_Home, false, "Home"};
const Key endKey{XK_End, false, "End"};
const Key leftKey{XK_Left, false, "Left"};
const Key rightKey{XK_Right, false, "Right"};
const Key pageUpKey{XK_Prior, false, "Page Up"};
const Key pageDownKey{XK_Next, false, "Page Down"};
const Key tabKey{XK_Tab, false, "Tab"};

// What the keys do in the dialog: the speed stored before, the keys, and
// what is stored after. A row of no keys closes the dialog by its close
// box.
struct SettingsKeys {
    std::string name;
    std::optional<std::string> before;
    std::vector<Key> keys;
    std::optional<std::string> after;
};

void PrintTo(const SettingsKeys& row, std::ostream* out) {
    *out << row.name << ": " << describeStored(row.before);
    for (const Key& key : row.keys) *out << " " << key.name;
}

class SettingsDialog : public SaverTest, public ::testing::WithParamInterface<SettingsKeys> {};

TEST_P(SettingsDialog, StoresTheSpeedOnOkAndNothingOnCancel) {
    storeSpeed(server(), GetParam().before);
    const std::unique_ptr<Program> dialog = openDialog(server(), {"/c"});
    if (dialog->window() == 0) return;
    dialog->focus();
    std::string keys;
    for (const Key& key : GetParam().keys) {
        dialog->type(key);
        keys += " " + key.name;
    }
    if (keys.empty()) {
        keys = " the close box";
        expectClosed(*dialog, keys, dialog->close());
    } else {
        expectClosed(*dialog, keys);
    }
    EXPECT_EQ(describeStored(storedSpeed(server())), describeStored(GetParam().after))
        << "the speed stored after" << keys << ", with " << describeStored(GetParam().before)
        << " stored before";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsDialog,
    ::testing::Values(
        SettingsKeys{"endThenEnter", std::nullopt, {endKey, enter}, "20"},
        SettingsKeys{"homeThenEnter", "7.5", {homeKey, enter}, "0.5"},
        // It opens at the stored speed, at the step nearest one between steps.
        SettingsKeys{"enterKeepsTheSpeed", "7.5", {enter}, "7.5"},
        SettingsKeys{"enterAtTheNearestStep", "3.3", {enter}, "3.5"},
        SettingsKeys{"enterAfterABadSpeed", "abc", {enter}, "1"},
        // The arrows move a step, the page keys 2; down is right.
        SettingsKeys{"right", "1", {rightKey, enter}, "1.5"},
        SettingsKeys{"left", "1", {leftKey, enter}, "0.5"},
        SettingsKeys{"pageDown", "5", {pageDownKey, enter}, "7"},
        SettingsKeys{"pageUp", "5", {pageUpKey, enter}, "3"},
        // Cancel stores nothing, and leaves what was stored before.
        SettingsKeys{"endThenEsc", "7.5", {endKey, escape}, "7.5"},
        SettingsKeys{"endThenEscWithNoneStored", std::nullopt, {endKey, escape}, std::nullopt},
        SettingsKeys{"endThenCancelByTab", "7.5", {endKey, tabKey, tabKey, enter}, "7.5"},
        SettingsKeys{"closeBox", "7.5", {}, "7.5"}),
    [](const ::testing::TestParamInfo<SettingsKeys>& row) { return row.param.name; });

// The full-screen saver at the speed stored for it: at 20, a solve of some
// 1,400 frames, about 25 s at 60 a second, after which the finished stack
// rests on the right cone for 300 frames. At 1 it would take 27,584.
class FullScreenAtTheStoredSpeed : public SaverTest {
protected:
    void TearDown() override {
        SaverTest::TearDown();
        storeSpeed(server(), std::nullopt);
    }
};

TEST_F(FullScreenAtTheStoredSpeed, OfTwentyReachesTarnelsFinishedPictureAtItsSize) {
    const int width = screenWidth();
    const int height = screenHeight();
    // tarnel's own: 38 j from its starting speed, 0.1, make 2, the flight of
    // speed 20; the speed leaves the finished picture as it is.
    startProgram(nativeLaunch());
    program().resize(width, height);
    program().focus();
    type(letter('j'), 38);
    type(letter('s'));
    ASSERT_TRUE(awaitSolveProgress([&](const Frame& frame) {
        if (frame.width != width || frame.height != height) return std::string("not yet resized");
        return stackMismatch(frame, 2);
    })) << "tarnel's own solve at the screen's size";
    ASSERT_TRUE(staysStill()) << "tarnel's finished picture";
    const Frame finished = grabFrame();
    closeProgram();

    storeSpeed(server(), "20");
    startProgram(saver({"/s"}));
    program().markShown();
    EXPECT_TRUE(awaitFrame([&](const Frame& frame) { return pixelMismatch(frame, finished); },
                           solveTimeout))
        << "the saver with the speed 20 stored did not reach tarnel's finished picture at " << width
        << " × " << height << " within " << solveTimeout.count() << " s";
}

// The saver's process in the tests' prefix: the Wine process whose program
// is tarnel.scr and whose WINEPREFIX is the tests'; -1 when there is none.
int saverProcess() {
    const char* prefix = std::getenv("TARNEL_WINEPREFIX");
    const std::string ours = "WINEPREFIX=" + std::string(prefix == nullptr ? "" : prefix);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string folder = entry.path().string();
        const std::string commandLine = readFile(folder + "/cmdline");
        const std::string program = commandLine.substr(0, commandLine.find('\0'));
        const std::string name = "tarnel.scr";
        if (program.size() < name.size() ||
            program.compare(program.size() - name.size(), name.size(), name) != 0) {
            continue;
        }
        std::istringstream environment(readFile(folder + "/environ"));
        bool inPrefix = false;
        for (std::string assignment; std::getline(environment, assignment, '\0');) {
            inPrefix = inPrefix || assignment == ours;
        }
        if (inPrefix) return std::stoi(entry.path().filename().string());
    }
    return -1;
}

// How much more the saver may hold after the third cycle than after the
// first. The Wine process's own resident memory goes up and down from one
// cycle to the next with nothing of tarnel's growing: under Wine 8, run
// beside the other Wine tests, 117024, 117024, 116508, 118244, 118244 and
// 118244 KiB after six cycles, a swing of 1,736 KiB; under Wine 10, 128 KiB
// more in the second cycle, once, then 64 KiB up and down. Twice the
// largest swing, 4 MiB, is allowed. So this catches what grows by frames,
// Wine's and the shell's (4 KiB kept at every tick is some 14 MiB over two
// cycles), not a little kept at each reset: 256 KiB kept there did not
// show; the Linux saver's cycles test, which plays the same loop, catches
// that one.
constexpr long allowedGrowthKilobytes = 4096;

// Three whole cycles at 20, each its rest, solve, rest on the right and
// reset, some 30 s at 60 frames a second: what the saver holds after the
// first cycle, once its drawing and Wine's have made all they make, it
// still holds after the third, and no more.
// A suite apart, for a prefix apart: the cycles take a minute and a half.
class SaverCycles : public FullScreenAtTheStoredSpeed {};

TEST_F(SaverCycles, HoldNoMoreMemoryAfterThreeThanAfterOne) {
    storeSpeed(server(), "20");
    startProgram(saver({"/s"}));
    program().markShown();
    // The stack on the left, as every cycle begins.
    const Frame resting = grabFrame();
    std::vector<long> resident;
    for (int cycle = 1; cycle <= 3; ++cycle) {
        ASSERT_TRUE(awaitChange(resting, keyTimeout)) << "the solve of cycle " << cycle;
        ASSERT_TRUE(awaitSame(resting, solveTimeout)) << "the reset after cycle " << cycle;
        resident.push_back(typicalResidentKib(saverProcess()));
    }
    ASSERT_GT(resident.front(), 0) << "the saver's process was not found";
    EXPECT_LE(resident.back() - resident.front(), allowedGrowthKilobytes)
        << "the saver's resident memory grew from " << resident.front() << " KiB after the first "
        << "cycle to " << resident.back() << " KiB after the third";
}

// A stored value that is no speed, and how it is stored: a type and a
// text, or no value at all.
struct BadSpeed {
    std::string name;
    std::string type;
    std::optional<std::string> text;
};

void PrintTo(const BadSpeed& row, std::ostream* out) {
    *out << row.name << ": " << row.type << " " << describeStored(row.text);
}

// What the preview shows of the first ring's first flight: from the last
// picture of the first rest to the first in which the ring has come down
// to its place at the foot of the middle cone.
struct FirstFlight {
    milliseconds took{0};
    int pictures = 0;  // different pictures, one after another
};

// At speed 1 the ring flies 0.1 a frame: it rises from 12 to 20 (80
// frames), crosses from -10 to 0 (100), and comes down; the box of its
// place at the foot, 1 to 3 high, first shows red as its centre passes
// 6.4 (136 frames more): 316 frames, each at least 1/60 s after the one
// before. The time from the last picture of the rest to the first that
// shows it there cannot be less; as many different pictures cannot be
// more, however many a busy machine lets the test miss.
constexpr int fewestFramesOfTheFirstFlight = 300;
constexpr int mostPicturesOfTheFirstFlight = 330;
constexpr int mostFramesASecond = 61;

class BadStoredSpeed : public WithParent, public ::testing::WithParamInterface<BadSpeed> {
protected:
    // Watches the first flight into the flight given, for as long as the
    // picture goes on changing: a busy machine draws the preview slowly, and
    // only a picture that stands still for keyTimeout is a saver stopped.
    ::testing::AssertionResult watchFirstFlight(FirstFlight& flight) {
        const View view{startingEye, previewSize.first, previewSize.second};
        const double reach = stack[ringCount - 1].radius + tubeRadius;
        const Rect place = screenBox(view, {pegXs[1] - reach, stack[0].height - tubeRadius, -reach},
                                     {pegXs[1] + reach, stack[0].height + tubeRadius, reach});
        const char* const notYet =
            "the first ring has not come down on the middle cone since the first rest";
        Frame last = grabFrame();
        auto stillAt = Clock::now();
        // The time before this frame was grabbed: that of the call before.
        auto grabbedAfter = stillAt;
        return awaitSolveProgress([&](const Frame& frame) -> std::string {
            const auto before = std::exchange(grabbedAfter, Clock::now());
            if (frame.empty() || frame == last) {
                if (flight.pictures == 0) stillAt = before;
                return notYet;
            }
            last = frame;
            ++flight.pictures;
            const std::vector<Colour> seen = colouredIn(frame, place).colours;
            if (std::find(seen.begin(), seen.end(), Colour::Red) == seen.end()) return notYet;
            flight.took = std::chrono::duration_cast<milliseconds>(Clock::now() - stillAt);
            return "";
        });
    }
};

TEST_P(BadStoredSpeed, IsFlownAtOne) {
    const BadSpeed& row = GetParam();
    if (row.text) {
        storeSpeed(server(), row.type, *row.text);
    } else {
        storeSpeed(server(), std::nullopt);
    }
    startProgram(saver({"/p", handle_}, "", previewSize));
    FirstFlight flight;
    ASSERT_TRUE(watchFirstFlight(flight)) << saveScreenshot();
    const milliseconds fewest{1000 * fewestFramesOfTheFirstFlight / mostFramesASecond};
    EXPECT_GE(flight.took.count(), fewest.count())
        << "the first flight took " << flight.took.count() << " ms, faster than speed 1 flies it";
    EXPECT_LE(flight.pictures, mostPicturesOfTheFirstFlight)
        << "the first flight showed " << flight.pictures
        << " different pictures, more than speed 1 draws";
    // A preview ends once its parent window goes.
    ASSERT_EQ(parent_->close().has_value(), true) << "the parent window did not close";
    EXPECT_EQ(exitedWell(program().awaitEnd(exitTimeout)), "exit status 0")
        << "the preview after its parent window went";
}

INSTANTIATE_TEST_SUITE_P(Registry, BadStoredSpeed,
                         ::testing::Values(BadSpeed{"noValue", "", std::nullopt},
                                           BadSpeed{"empty", "REG_SZ", ""},
                                           BadSpeed{"notANumber", "REG_SZ", "abc"},
                                           BadSpeed{"aDecimalComma", "REG_SZ", "1,5"},
                                           BadSpeed{"notANumberNan", "REG_SZ", "nan"},
                                           BadSpeed{"beyondEveryDouble", "REG_SZ", "1e999"},
                                           BadSpeed{"belowTheRange", "REG_SZ", "0.4"},
                                           BadSpeed{"aboveTheRange", "REG_SZ", "21"},
                                           BadSpeed{"aNumber", "REG_DWORD", "20"},
                                           BadSpeed{"anExpandableString", "REG_EXPAND_SZ", "20"}),
                         [](const ::testing::TestParamInfo<BadSpeed>& row) {
                             return row.param.name;
                         });

// Wine's major version, as `wine --version` gives it ("wine-10.0 (Debian
// 10.0~repack-6)"); 0 where it cannot be read.
int wineMajorVersion() {
    const std::string output = "wine-version.out";
    if (std::system(("wine --version >" + output + " 2>/dev/null").c_str()) != 0) return 0;
    const std::string version = readFile(output);
    int major = 0;
    if (version.rfind("wine-", 0) == 0) std::istringstream(version.substr(5)) >> major;
    return major;
}

// A desk of two monitors, for Wine 8: the monitors of the test's X server,
// which Wine takes as Xinerama's screens once the prefix turns its RandR off
// (UseXRandR N; by default it reads RandR's outputs and sees one screen over
// both), with the primary at Windows' (0, 0), the others where they lie from
// it, at negative coordinates too. A Wine server reads the monitors as it
// starts, so each test lists its own and ends the server before the saver
// starts. The X server's screen holds every desk of the table, and the saver's
// window is the smallest rectangle around the monitors.
const std::vector<Monitor> twoOfTheSameSize{{"LEFT", 0, 0, 640, 480}, {"RIGHT", 640, 0, 640, 480}};

// Below the smaller monitor, nothing.
const std::vector<Monitor> twoOfDifferentSizes{{"LEFT", 0, 0, 800, 600},
                                               {"RIGHT", 800, 0, 640, 480}};

class TwoMonitors : public SaverTest {
protected:
    // cppcheck-suppress duplInheritedMember
    static void SetUpTestSuite() { startServer("1440x960x24"); }
    void SetUp() override {
        // Measured under Wine 10, with a plain window as well as the saver:
        // Xinerama's screens all lie where the first does; RandR's outputs
        // (Xorg's dummy driver) lie right, but with no window manager Wine
        // shrinks a window that covers a monitor to that monitor alone.
        static const int wineMajor = wineMajorVersion();
        if (wineMajor >= 10) {
            GTEST_SKIP() << "Wine 10 cannot show one window over two monitors of a test's own X "
                            "server; Wine 8 can";
        }
        SaverTest::SetUp();
        ASSERT_EQ(setMonitors(display(), desk()), "") << "the X server's monitors";
        wineReg(server(), "add 'HKCU\\Software\\Wine\\X11 Driver' /v UseXRandR /d N /f");
        endWineSession();
    }
    virtual std::vector<Monitor> desk() const { return twoOfTheSameSize; }

    // Starts the full-screen saver, which should cover the desk.
    void startOnTheDesk() {
        startProgram(saver({"/s"}));
        program().markShown();
        const Monitor around = deskAround(desk());
        const std::optional<Placement> placement = program().placement();
        if (!placement) FAIL() << "the saver's window could not be read";
        EXPECT_EQ(placement->x, around.x) << "the window's left edge";
        EXPECT_EQ(placement->y, around.y) << "the window's top edge";
        EXPECT_EQ(placement->width, around.width) << "the window's width against the desk's";
        EXPECT_EQ(placement->height, around.height) << "the window's height against the desk's";
    }
    // The part of the saver's picture that the monitor shows.
    Frame onMonitor(const Frame& picture, const Monitor& monitor) const {
        return ::onMonitor(picture, monitor, deskCorner());
    }
    int litOffTheMonitors(const Frame& picture) const {
        return ::litOffTheMonitors(picture, desk(), deskCorner());
    }

private:
    Pixel deskCorner() const {
        const Monitor around = deskAround(desk());
        return {around.x, around.y};
    }
};

class TwoMonitorPictures : public TwoMonitors, public ::testing::WithParamInterface<Desk> {
protected:
    std::vector<Monitor> desk() const override { return GetParam().monitors; }
};

TEST_P(TwoMonitorPictures, ShowTarnelsFirstPictureOnEachMonitorAtItsSize) {
    ASSERT_NO_FATAL_FAILURE(startOnTheDesk());
    const Frame picture = grabFrame();
    EXPECT_EQ(litOffTheMonitors(picture), 0)
        << "pixels lit where no monitor shows the desk" << saveScreenshot(picture, "the desk");
    for (const Monitor& monitor : desk()) {
        EXPECT_TRUE(
            isTarnelsFirstPicture(onMonitor(picture, monitor), monitor.width, monitor.height))
            << "the picture on the monitor " << monitor.name << " against tarnel's first at "
            << monitor.width << " × " << monitor.height << saveScreenshot(picture, "the desk");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desks, TwoMonitorPictures,
    ::testing::Values(
        Desk{"ofTheSameSize", twoOfTheSameSize}, Desk{"ofDifferentSizes", twoOfDifferentSizes},
        // Windows' (0, 0) on the right: the left monitor at x -640.
        Desk{"thePrimaryOnTheRight", {{"RIGHT", 640, 0, 640, 480, true}, {"LEFT", 0, 0, 640, 480}}},
        Desk{"oneAboveTheOther", {{"TOP", 0, 0, 640, 480}, {"BOTTOM", 0, 480, 640, 480}}},
        // Windows' (0, 0) below: the monitor above at y -480.
        Desk{"thePrimaryBelow", {{"BOTTOM", 0, 480, 640, 480, true}, {"TOP", 0, 0, 640, 480}}}),
    [](const ::testing::TestParamInfo<Desk>& row) { return row.param.name; });

class TwoMonitorsOfDifferentSizes : public TwoMonitors {
protected:
    std::vector<Monitor> desk() const override { return twoOfDifferentSizes; }
};

// At speed 20, the finished stack on the right cone of each monitor, seen
// where the camera puts it at that monitor's size.
TEST_F(TwoMonitorsOfDifferentSizes, ReachTheFinishedStackOnEachMonitorTogether) {
    storeSpeed(server(), "20");
    ASSERT_NO_FATAL_FAILURE(startOnTheDesk());
    const std::vector<Monitor> monitors = desk();
    EXPECT_TRUE(awaitFrame(
        [&](const Frame& frame) {
            std::string problems;
            for (const Monitor& monitor : monitors) {
                const std::string problem = stackMismatch(onMonitor(frame, monitor), 2);
                if (!problem.empty()) problems += monitor.name + ": " + problem + " ";
            }
            return problems;
        },
        solveTimeout))
        << "the finished stack on every monitor at once" << saveScreenshot();
    storeSpeed(server(), std::nullopt);
}

// The user's input on the second monitor, the pointer there from the start.
class TwoMonitorEnd : public TwoMonitors, public ::testing::WithParamInterface<Ending> {};

TEST_P(TwoMonitorEnd, EndsTheSaverOnEveryMonitor) {
    const Monitor& second = twoOfTheSameSize[1];
    XTestFakeMotionEvent(server().screen(), -1, second.x + second.width / 2,
                         second.y + second.height / 2, CurrentTime);
    XSync(server().screen(), False);
    ASSERT_NO_FATAL_FAILURE(startOnTheDesk());
    GetParam().act(program(), server().screen());
    EXPECT_TRUE(waitUntil([&] { return !program().windowShown(); }, endTimeout))
        << GetParam().name << " on the second monitor did not take the saver's window away within "
        << endTimeout.count() << " ms";
    EXPECT_EQ(exitedWell(program().awaitEnd(exitTimeout)), "exit status 0")
        << "the saver after " << GetParam().name << " on the second monitor";
}

INSTANTIATE_TEST_SUITE_P(
    SecondMonitor, TwoMonitorEnd,
    ::testing::Values(Ending{"aKey",
                             [](const Program& saver, Display*) { saver.type(letter('a')); }},
                      Ending{"aMoveOf20Pixels",
                             [](const Program&, Display* screen) {
                                 XTestFakeRelativeMotionEvent(screen, 20, 0, CurrentTime);
                                 XSync(screen, False);
                             }}),
    [](const ::testing::TestParamInfo<Ending>& row) { return row.param.name; });

}  // namespace
