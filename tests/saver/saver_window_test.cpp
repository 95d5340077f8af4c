// The Linux screen saver as the savers run it, in a private X server: in a
// window the test makes and names to it, as xscreensaver does through
// XSCREENSAVER_WINDOW and other savers through -window-id, in the root
// window, and in a window of its own. Its pictures are tarnel's at the same
// size, pixel for pixel; tarnel itself draws them here first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "frame.h"
#include "layout_checks.h"
#include "monitors.h"
#include "resident_memory.h"
#include "window_fixture.h"
#include "x_resources.h"
#include "x_session.h"

// Last, as x_session.h has Xlib: Xlib itself, and GLX, to find a visual GL
// cannot draw in.
#include <GL/glx.h>
#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr seconds pictureTimeout{90};
// At 20 times the starting speed a solve is under half a minute at 60
// frames a second; a busy machine draws fewer.
constexpr seconds fastSolveTimeout{150};

using Size = std::pair<int, int>;
const Size square{512, 512};
const Size wide{800, 450};
const Size small{320, 240};

std::string describeSize(const Size& size) {
    return std::to_string(size.first) + " x " + std::to_string(size.second);
}

// The saver, started in the server with its output in files named after the test.
class Saver {
public:
    Saver(const std::string& display, const std::vector<std::string>& arguments,
          std::vector<std::string> environment = {}) {
        outPath_ = testName() + "." + std::to_string(++count_) + ".stdout";
        errPath_ = outPath_.substr(0, outPath_.size() - 7) + ".stderr";
        std::vector<std::string> command{TARNEL_SAVER};
        command.insert(command.end(), arguments.begin(), arguments.end());
        // The test's own DISPLAY, if it gives one, comes later and wins.
        environment.insert(environment.begin(), {"DISPLAY=" + display, "MESA_DEBUG=1"});
        pid_ = spawn(command, environment, outPath_, errPath_);
    }
    ~Saver() {
        if (pid_ > 0) killAndReap(pid_);
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    int pid() const { return pid_; }
    void signal(int number) const { kill(pid_, number); }
    // The wait status once it has ended within the timeout.
    std::optional<int> waitForExit(milliseconds timeout) {
        const std::optional<int> status = ::waitForExit(pid_, timeout);
        if (status) pid_ = -1;
        return status;
    }
    bool running() const { return pid_ > 0 && kill(pid_, 0) == 0; }
    std::string output() const { return readFile(outPath_); }
    std::string errors() const { return readFile(errPath_); }

private:
    static int count_;
    int pid_ = -1;  // as spawn gives it
    std::string outPath_, errPath_;
};

int Saver::count_ = 0;

class SaverWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->problem().empty()) GTEST_SKIP() << "no X server: " << server_->problem();
    }
    void TearDown() override {
        for (const Window window : windows_) XDestroyWindow(display(), window);
        XSync(display(), False);
    }

    static const XServer& server() { return *server_; }
    static Display* display() { return server_->display(); }
    static const std::string& displayName() { return server_->name(); }

    // A window of another program's, as a screen saver makes one, mapped
    // at the given place; the default visual unless another is given.
    Window makeWindow(const Size& size, int x = 0, int y = 0, const XVisualInfo* visual = nullptr) {
        Display* d = display();
        const int screen = DefaultScreen(d);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0x404040;
        attributes.border_pixel = 0;
        attributes.colormap = XCreateColormap(
            d, RootWindow(d, screen), visual != nullptr ? visual->visual : DefaultVisual(d, screen),
            AllocNone);
        const Window window =
            XCreateWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(size.first),
                          static_cast<unsigned>(size.second), 0,
                          visual != nullptr ? visual->depth : DefaultDepth(d, screen), InputOutput,
                          visual != nullptr ? visual->visual : DefaultVisual(d, screen),
                          CWBackPixel | CWBorderPixel | CWColormap, &attributes);
        XMapWindow(d, window);
        XSync(d, False);
        windows_.push_back(window);
        return window;
    }
    void destroyWindow(Window window) {
        XDestroyWindow(display(), window);
        XSync(display(), False);
        windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    }

    // Waits until the window shows the expected picture; else keeps the
    // last one seen, and says where.
    ::testing::AssertionResult awaitPicture(Window window, const Frame& expected,
                                            const std::string& what, milliseconds timeout) {
        Frame last;
        if (waitUntil([&] { return (last = grabWindow(display(), window)) == expected; },
                      timeout)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the window did not show " << what << " within " << timeout.count() / 1000
               << " s; it shows " << last.width << " x " << last.height << ", kept in "
               << keep(last, "saver") << ", and tarnel's in " << keep(expected, "tarnel");
    }

    std::string keep(const Frame& frame, const std::string& whose) {
        const std::string path = testName() + "." + whose + "." + std::to_string(++kept_) + ".png";
        return writePng(path, frame) ? path : "nothing (" + path + " could not be written)";
    }

    // tarnel's own picture at that size, at the start or once a solve has
    // ended, drawn in the same server; each is drawn once for the suite.
    static const Frame& tarnelPicture(const Size& size, bool solved) {
        const auto key = std::make_pair(size, solved);
        auto found = tarnelPictures_.find(key);
        if (found == tarnelPictures_.end()) {
            found = tarnelPictures_.emplace(key, drawTarnel(size, solved)).first;
        }
        return found->second;
    }

    std::vector<Window> windows_;
    int kept_ = 0;

private:
    static Frame drawTarnel(const Size& size, bool solved) {
        Program tarnel(*server_, "tarnel", nativeLaunch());
        if (!waitUntil([&] { return tarnel.findWindow(); }, pictureTimeout)) {
            ADD_FAILURE() << "tarnel's window did not appear: " << tarnel.errors();
            return {};
        }
        if (size != square) tarnel.resize(size.first, size.second);
        if (solved) {
            // Each j is 0.05 faster: 0.1 + 38 * 0.05 is 2, where a solve
            // takes a few seconds; the speed leaves the last picture as it is.
            tarnel.focus();
            tarnel.type(letter('j'), 38);
            tarnel.type(letter('s'));
        }
        // The picture once it is of that size, shows the stack where it must
        // stand, and stands still: tarnel draws all the time.
        Frame frame;
        const bool drawn = waitUntil(
            [&] {
                frame = tarnel.grabFrame();
                if (frame.width != size.first || frame.height != size.second) return false;
                if (!stackMismatch(frame, solved ? 2 : 0).empty()) return false;
                std::this_thread::sleep_for(milliseconds{300});
                return tarnel.grabFrame() == frame;
            },
            solveTimeout());
        EXPECT_TRUE(drawn) << "tarnel did not draw its " << (solved ? "finished" : "first")
                           << " picture at " << describeSize(size);
        tarnel.close();
        return frame;
    }
    static milliseconds solveTimeout() { return seconds{300}; }

    static XServer* server_;
    static std::map<std::pair<Size, bool>, Frame> tarnelPictures_;
};

XServer* SaverWindow::server_ = nullptr;
std::map<std::pair<Size, bool>, Frame> SaverWindow::tarnelPictures_;

// How the window is named to the saver.
enum class Naming { Variable, Option };

std::vector<std::string> argumentsFor(Naming naming, Window window) {
    std::ostringstream id;
    id << "0x" << std::hex << window;
    return naming == Naming::Option ? std::vector<std::string>{"-window-id", id.str()}
                                    : std::vector<std::string>{"--root"};
}

std::vector<std::string> environmentFor(Naming naming, Window window) {
    std::ostringstream id;
    id << "0x" << std::hex << window;
    return naming == Naming::Variable ? std::vector<std::string>{"XSCREENSAVER_WINDOW=" + id.str()}
                                      : std::vector<std::string>{};
}

// The saver ends, with status 0, having printed nothing.
void expectQuietExit(Saver& saver, const std::string& what) {
    const std::optional<int> status = saver.waitForExit(exitTimeout);
    if (!status) FAIL() << what << " did not end the saver within " << exitTimeout.count() << " s";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << what << " ended it with " << describeStatus(*status);
    EXPECT_EQ(saver.output(), "") << what;
    EXPECT_EQ(saver.errors(), "") << what;
}

// A screen saver stops its program with SIGTERM.
void expectQuietEnd(Saver& saver, const std::string& when) {
    ASSERT_TRUE(saver.running()) << when
                                 << ": the saver ended before it was stopped: " << saver.errors();
    saver.signal(SIGTERM);
    expectQuietExit(saver, "SIGTERM " + when);
}

// A window destroyed while a frame is drawn in it leaves Mesa a drawable of
// no size, which its debug output reports; that is Mesa's to say, not the
// saver's.
std::vector<std::string> withoutGlDebugOutput(std::vector<std::string> environment) {
    environment.emplace_back("MESA_DEBUG=silent");
    return environment;
}

struct Given {
    Naming naming;
    Size size;
};

std::string nameOf(const ::testing::TestParamInfo<Given>& info) {
    return std::string(info.param.naming == Naming::Variable ? "Variable" : "Option") +
           std::to_string(info.param.size.first) + "x" + std::to_string(info.param.size.second);
}

class GivenWindow : public SaverWindow, public ::testing::WithParamInterface<Given> {};

TEST_P(GivenWindow, ShowsTarnelsFirstPictureAtItsSizeAndEndsOnSigterm) {
    const Given given = GetParam();
    const Frame& expected = tarnelPicture(given.size, false);
    const Window window = makeWindow(given.size);
    Saver saver(displayName(), argumentsFor(given.naming, window),
                environmentFor(given.naming, window));
    EXPECT_TRUE(awaitPicture(
        window, expected, "tarnel's first picture at " + describeSize(given.size), pictureTimeout));
    expectQuietEnd(saver, "in the given window");
}

INSTANTIATE_TEST_SUITE_P(Saver, GivenWindow,
                         ::testing::Values(Given{Naming::Variable, square},
                                           Given{Naming::Variable, wide},
                                           Given{Naming::Option, square},
                                           Given{Naming::Option, wide}),
                         nameOf);

TEST_F(SaverWindow, FollowsTheGivenWindowsSize) {
    // tarnel draws its pictures before any window of the test's covers its own.
    const Frame& first = tarnelPicture(square, false);
    const Frame& resized = tarnelPicture(wide, false);
    const Window window = makeWindow(square);
    Saver saver(displayName(), {}, environmentFor(Naming::Variable, window));
    ASSERT_TRUE(awaitPicture(window, first, "the first picture", pictureTimeout));
    XResizeWindow(display(), window, static_cast<unsigned>(wide.first),
                  static_cast<unsigned>(wide.second));
    XSync(display(), False);
    EXPECT_TRUE(awaitPicture(window, resized, "tarnel's picture at the new size, 800 x 450",
                             pictureTimeout));
    expectQuietEnd(saver, "after the resize");
}

// A visual of the screen's depth that GL cannot draw in double-buffered with
// depth, where the server has one.
std::optional<XVisualInfo> visualGlCannotDrawIn(Display* display) {
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display);
    wanted.depth = DefaultDepth(display, wanted.screen);
    wanted.c_class = TrueColor;
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(
        display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &count);
    std::optional<XVisualInfo> found;
    for (int i = 0; i < count && !found; ++i) {
        int usesGl = 0;
        int doubleBuffered = 0;
        int depth = 0;
        glXGetConfig(display, &visuals[i], GLX_USE_GL, &usesGl);
        glXGetConfig(display, &visuals[i], GLX_DOUBLEBUFFER, &doubleBuffered);
        glXGetConfig(display, &visuals[i], GLX_DEPTH_SIZE, &depth);
        if (usesGl == 0 || doubleBuffered == 0 || depth == 0) found = visuals[i];
    }
    if (visuals != nullptr) XFree(visuals);
    return found;
}

int childCount(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return static_cast<int>(count);
}

TEST_F(SaverWindow, CoversAWindowGlCannotDrawInWithAChildThatCan) {
    const std::optional<XVisualInfo> visual = visualGlCannotDrawIn(display());
    if (!visual) GTEST_SKIP() << "the X server has no visual that GL cannot draw in";
    const Frame& first = tarnelPicture(wide, false);
    const Frame& resized = tarnelPicture(square, false);
    const Window window = makeWindow(wide, 0, 0, &*visual);
    Saver saver(displayName(), {}, withoutGlDebugOutput(environmentFor(Naming::Variable, window)));
    EXPECT_TRUE(awaitPicture(window, first, "tarnel's first picture", pictureTimeout));
    EXPECT_EQ(childCount(display(), window), 1) << "the saver's own window, over the given one";
    // The child follows the window's size, as the window itself would be followed.
    XResizeWindow(display(), window, static_cast<unsigned>(square.first),
                  static_cast<unsigned>(square.second));
    XSync(display(), False);
    EXPECT_TRUE(awaitPicture(window, resized, "tarnel's picture at 512 x 512", pictureTimeout));
    destroyWindow(window);
    expectQuietExit(saver, "destroying the window");
}

// The window changer, preloaded, changes the window from a connection of its
// own just before the saver asks for the window's events: a resize or a
// destroy that comes at that moment, every time, not by luck.
std::vector<std::string> changedBeforeItListens(const std::string& change) {
    return {"LD_PRELOAD=" TARNEL_WINDOW_CHANGER, "TARNEL_CHANGE_WINDOW=" + change};
}

TEST_F(SaverWindow, FollowsAResizeJustBeforeItAsksForTheWindowsEvents) {
    const Frame& resized = tarnelPicture(wide, false);
    const std::optional<XVisualInfo> noGl = visualGlCannotDrawIn(display());
    struct Case {
        std::string what;
        const XVisualInfo* visual;
    };
    std::vector<Case> cases{{"a window GL draws in", nullptr}};
    if (noGl) cases.push_back({"a window GL cannot draw in, covered by a child", &*noGl});
    for (const Case& c : cases) {
        const Window window = makeWindow(square, 0, 0, c.visual);
        Saver saver(
            displayName(), argumentsFor(Naming::Option, window),
            changedBeforeItListens(std::to_string(wide.first) + "x" + std::to_string(wide.second)));
        EXPECT_TRUE(awaitPicture(window, resized,
                                 c.what + ", resized from 512 x 512 as the saver starts: " +
                                     "tarnel's picture at 800 x 450",
                                 pictureTimeout));
        expectQuietEnd(saver, "in " + c.what);
        destroyWindow(window);
    }
}

TEST_F(SaverWindow, RefusesAWindowGoneJustBeforeItAsksForItsEvents) {
    const Window window = makeWindow(square);
    // The changer destroys it; the test has nothing left to destroy.
    windows_.pop_back();
    Saver saver(displayName(), argumentsFor(Naming::Option, window),
                changedBeforeItListens("destroy"));
    const std::optional<int> status = saver.waitForExit(exitTimeout);
    if (!status) FAIL() << "the saver went on in a window that had gone";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
        << "a window gone before the saver read it ended the saver with " << describeStatus(*status)
        << ", as if it had gone while the saver drew";
    std::ostringstream gone;
    gone << "0x" << std::hex << window;
    EXPECT_EQ(saver.errors(), "tarnel-saver: no window " + gone.str() + "\n")
        << "the one line for a window gone before the saver read it";
    EXPECT_EQ(saver.output(), "");
}

TEST_F(SaverWindow, EndsWhenTheWindowItDrawsInIsDestroyed) {
    const Frame& first = tarnelPicture(square, false);
    const Window window = makeWindow(square);
    Saver saver(displayName(), argumentsFor(Naming::Option, window), withoutGlDebugOutput({}));
    ASSERT_TRUE(awaitPicture(window, first, "the first picture", pictureTimeout));
    ASSERT_EQ(childCount(display(), window), 0)
        << "the default visual takes GL: no child is needed";
    destroyWindow(window);
    expectQuietExit(saver, "destroying the window");
}

TEST_F(SaverWindow, DrawsTheRootWindowWithRootAndEndsOnSigint) {
    const Window root = DefaultRootWindow(display());
    const Size screen{DisplayWidth(display(), DefaultScreen(display())),
                      DisplayHeight(display(), DefaultScreen(display()))};
    const Frame& expected = tarnelPicture(screen, false);
    Saver saver(displayName(), {"-root"});
    EXPECT_TRUE(awaitPicture(root, expected, "tarnel's first picture at the screen's size",
                             pictureTimeout));
    saver.signal(SIGINT);
    expectQuietExit(saver, "SIGINT");
}

// The desks below, each a root that spans several monitors, as RandR lists
// them on the suite's screen of 1280 x 1024, with what no monitor shows
// below them; a test is named after its desk.
std::string nameOfDesk(const ::testing::TestParamInfo<Desk>& info) {
    return info.param.name;
}

class RootOfMonitors : public SaverWindow, public ::testing::WithParamInterface<Desk> {
protected:
    void TearDown() override {
        SaverWindow::TearDown();
        EXPECT_EQ(setMonitors(display(), {}), "") << "the screen's own monitor back";
    }
    // How the root's picture differs from tarnel's first at each monitor's
    // size, on each, and from black off them; empty when not at all.
    static std::string deskMismatch(const Frame& root) {
        std::string problems;
        for (const Monitor& monitor : GetParam().monitors) {
            const std::string problem = pixelMismatch(
                onMonitor(root, monitor), tarnelPicture({monitor.width, monitor.height}, false));
            if (!problem.empty()) problems += "on " + monitor.name + ": " + problem + "; ";
        }
        const int lit = litOffTheMonitors(root, GetParam().monitors);
        if (lit > 0) problems += std::to_string(lit) + " pixels lit off the monitors; ";
        return problems;
    }
};

TEST_P(RootOfMonitors, ShowsTarnelsFirstPictureOnEachMonitorAtItsSize) {
    // Drawn before the saver starts, at each monitor's size.
    for (const Monitor& monitor : GetParam().monitors) {
        tarnelPicture({monitor.width, monitor.height}, false);
    }
    ASSERT_EQ(setMonitors(display(), GetParam().monitors), "") << "the X server's monitors";
    Saver saver(displayName(), {"-root"});
    Frame root;
    std::string problems;
    EXPECT_TRUE(waitUntil(
        [&] {
            root = grabWindow(display(), DefaultRootWindow(display()));
            problems = deskMismatch(root);
            return problems.empty();
        },
        pictureTimeout))
        << "the root against tarnel's first picture on each monitor: " << problems << "kept in "
        << keep(root, "saver");
    expectQuietEnd(saver, "on the monitors");
}

INSTANTIATE_TEST_SUITE_P(
    Desks, RootOfMonitors,
    ::testing::Values(
        Desk{"TwoOfTheSameSize", {{"LEFT", 0, 0, 640, 480}, {"RIGHT", 640, 0, 640, 480}}},
        Desk{"TwoOfDifferentSizes", {{"LEFT", 0, 0, 800, 600}, {"RIGHT", 800, 0, 480, 360}}},
        Desk{"OneAboveTheOther", {{"TOP", 0, 0, 640, 480}, {"BOTTOM", 0, 480, 640, 480}}},
        // A desk of one monitor smaller than the root: its picture alone.
        Desk{"OneSmallerThanTheRoot", {{"ONLY", 0, 0, 1024, 768}}}),
    nameOfDesk);

TEST_F(SaverWindow, OpensAWindowOfItsOwnTitledTarnelWhichClosingEnds) {
    // Program starts what TARNEL_COMMAND names: here the saver, with no options.
    setenv("TARNEL_COMMAND", TARNEL_SAVER, 1);
    const Frame& expected = tarnelPicture(square, false);
    Program saver(server(), "own-window");
    unsetenv("TARNEL_COMMAND");
    ASSERT_TRUE(waitUntil([&] { return saver.findWindow(); }, pictureTimeout))
        << "no window named tarnel: " << saver.errors();
    Frame frame;
    EXPECT_TRUE(waitUntil([&] { return (frame = saver.grabFrame()) == expected; }, pictureTimeout))
        << "its window is not tarnel's first picture at 512 x 512; it is " << frame.width << " x "
        << frame.height << ", kept in " << keep(frame, "saver");
    const std::optional<int> status = saver.close();
    if (!status) FAIL() << "closing the window did not end the saver";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
    EXPECT_EQ(saver.errors(), "");
}

TEST_F(SaverWindow, RestsOnTheRightAfterAFastSolveAsTarnelEndsThenStartsAgain) {
    const Frame& first = tarnelPicture(square, false);
    for (const Size& size : {square, wide}) tarnelPicture(size, true);
    // Both sizes at once, each window in a place of its own on the screen.
    const Window squareWindow = makeWindow(square, 0, 0);
    const Window wideWindow = makeWindow(wide, 0, square.second + 20);
    Saver squareSaver(displayName(), {"--speed", "20"},
                      environmentFor(Naming::Variable, squareWindow));
    Saver wideSaver(displayName(), {"-speed", "20", "-window-id", std::to_string(wideWindow)});
    for (const auto& [window, size] :
         {std::make_pair(squareWindow, square), std::make_pair(wideWindow, wide)}) {
        EXPECT_TRUE(awaitPicture(window, tarnelPicture(size, true),
                                 "tarnel's finished stack at " + describeSize(size),
                                 fastSolveTimeout));
    }
    // About 5 s on the right, and the stack is back on the left.
    EXPECT_TRUE(awaitPicture(squareWindow, first, "the first picture again", seconds{60}));
    expectQuietEnd(squareSaver, "at 512 x 512");
    expectQuietEnd(wideSaver, "at 800 x 450");
}

TEST_F(SaverWindow, EndsWithOneLineAndAnErrorWhenItsDisplayGoes) {
    struct Case {
        const char* when;
        bool solving;
    };
    for (const Case& c : {Case{"while it rests", false}, Case{"while it draws a solve", true}}) {
        // An X server of the case's own, which the test ends under the saver.
        auto own = std::make_unique<XServer>("512x512x24");
        ASSERT_EQ(own->problem(), "") << c.when;
        // At the slowest speed a solve lasts minutes: it is still under way
        // when the server ends.
        Saver saver(own->name(), {"-root", "-speed", "0.5"});
        Display* const d = own->display();
        const bool shown =
            waitUntil([&] { return stackMismatch(grabWindow(d, DefaultRootWindow(d)), 0).empty(); },
                      pictureTimeout);
        ASSERT_TRUE(shown) << c.when << ": the stack never stood on the left: " << saver.errors();
        if (c.solving) {
            ASSERT_TRUE(waitUntil(
                [&] { return !stackMismatch(grabWindow(d, DefaultRootWindow(d)), 0).empty(); },
                pictureTimeout))
                << c.when << ": the solve did not begin";
        }
        own.reset();
        const std::optional<int> status = saver.waitForExit(exitTimeout);
        if (!status) FAIL() << "the saver went on " << c.when << ", its X server gone";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
            << "its X server gone " << c.when << ", the saver ended with "
            << describeStatus(*status);
        const std::string errors = saver.errors();
        // Its own line, as every refusal is, not Xlib's, which may run to two.
        EXPECT_TRUE(errors.rfind("tarnel-saver: ", 0) == 0 &&
                    errors.find('\n') == errors.size() - 1)
            << "its X server gone " << c.when
            << ", the saver wrote not one line of its own but: " << errors;
        EXPECT_EQ(saver.output(), "") << c.when;
    }
}

// What a process holds, seen from outside it: its resident memory, its open
// file descriptors, and the X resources that the server counts for it.
struct Holdings {
    long residentKib = -1;
    long descriptors = -1;
    std::map<std::string, unsigned> resources;  // by the server's name of the type
};

long openDescriptors(int pid) {
    std::error_code error;
    const std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
    return error ? -1 : std::distance(fds, std::filesystem::directory_iterator());
}

// The X server's count of each type of resource that the process's client
// holds, the client found by its process id.
std::map<std::string, unsigned> xResourcesOf(Display* display, int pid) {
    for (const XClient& client : xClients(display)) {
        if (client.pid == pid) return client.resources;
    }
    return {};
}

Holdings holdingsOf(Display* display, int pid) {
    return {typicalResidentKib(pid), openDescriptors(pid), xResourcesOf(display, pid)};
}

// In a window of one size, with no cycle ending, the saver's resident memory
// goes back and forth between levels some 32 KiB apart, every few seconds:
// the top of its heap, more or less of which is touched (/proc/PID/smaps).
// Twice that is allowed; what grows with every cycle goes beyond it.
constexpr long memoryAllowanceKib = 64;

// What the later holdings have beyond the earlier; empty when nothing grew
// and nothing else changed.
std::string grown(const Holdings& later, const Holdings& earlier) {
    std::ostringstream problems;
    if (later.residentKib > earlier.residentKib + memoryAllowanceKib) {
        problems << " resident memory from " << earlier.residentKib << " to " << later.residentKib
                 << " KiB;";
    }
    if (later.descriptors != earlier.descriptors) {
        problems << " open descriptors from " << earlier.descriptors << " to " << later.descriptors
                 << ";";
    }
    for (const char* type : resourceTypes) {
        const auto before = earlier.resources.find(type);
        const auto after = later.resources.find(type);
        const long was = before == earlier.resources.end() ? -1 : before->second;
        const long is = after == later.resources.end() ? -1 : after->second;
        if (was != is) problems << " " << type << " resources from " << was << " to " << is << ";";
    }
    return problems.str();
}

std::string tableRow(int cycle, const Size& size, const Holdings& held) {
    std::ostringstream row;
    row << "| " << cycle << " | " << size.first << " × " << size.second << " | " << held.residentKib
        << " | " << held.descriptors;
    for (const char* type : resourceTypes) {
        const auto found = held.resources.find(type);
        row << " | " << (found == held.resources.end() ? -1 : static_cast<long>(found->second));
    }
    return row.str() + " |\n";
}

// The number of whole cycles: TARNEL_SAVER_CYCLES, or four, so that the last
// ends at the size of the first.
int cycleCount() {
    const char* given = std::getenv("TARNEL_SAVER_CYCLES");
    return given != nullptr && std::atoi(given) > 0 ? std::atoi(given) : 4;
}

TEST_F(SaverWindow, HoldsNoMoreAfterCyclesInAWindowResizedBetweenThem) {
    // The window takes the three sizes in turn, one for each cycle. Each
    // cycle is seen to end from outside: its finished stack, at its size,
    // then the first picture of the next, at the next size, once the window
    // has been resized in the rest between. There, at the same point of
    // every cycle, the saver's holdings are read; those after a cycle are
    // held against those after the first that ended at the same size, since
    // the buffers a window's size takes are the driver's to keep.
    const Size sizes[] = {square, wide, small};
    for (const Size& size : sizes) {
        tarnelPicture(size, false);
        tarnelPicture(size, true);
    }
    const int cycles = cycleCount();
    // Where the server has one, a window of a visual GL cannot draw in: the
    // saver then makes a window and a colormap of its own, which count too.
    const std::optional<XVisualInfo> noGl = visualGlCannotDrawIn(display());
    const Window window = makeWindow(square, 0, 0, noGl ? &*noGl : nullptr);
    // glibc's malloc, by default, moves its threshold for mapping a block up
    // to the largest block freed so far: once a buffer of a window's size has
    // been freed, the next ones come from the heap, where freed memory stays
    // resident, so what is resident follows the order of the sizes and the
    // frees, not what the saver holds (megabytes of it, as tried). With the
    // threshold fixed at its usual start, such a buffer is mapped when it is
    // made and unmapped when it is freed.
    Saver saver(displayName(), {"-speed", "20", "-window-id", std::to_string(window)},
                {"MALLOC_MMAP_THRESHOLD_=131072"});
    ASSERT_TRUE(
        awaitPicture(window, tarnelPicture(square, false), "the first picture", pictureTimeout));
    std::vector<Holdings> after;  // after each cycle, the first at 0
    std::string table;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const Size& size = sizes[(cycle - 1) % 3];
        const Size& next = sizes[cycle % 3];
        ASSERT_TRUE(awaitPicture(
            window, tarnelPicture(size, true),
            "cycle " + std::to_string(cycle) + "'s finished stack at " + describeSize(size),
            fastSolveTimeout));
        XResizeWindow(display(), window, static_cast<unsigned>(next.first),
                      static_cast<unsigned>(next.second));
        XSync(display(), False);
        ASSERT_TRUE(awaitPicture(
            window, tarnelPicture(next, false),
            "the first picture after cycle " + std::to_string(cycle) + ", at " + describeSize(next),
            seconds{60}));
        after.push_back(holdingsOf(display(), saver.pid()));
        ASSERT_TRUE(after.back().residentKib > 0 && after.back().descriptors > 0 &&
                    after.back().resources.size() == std::size(resourceTypes))
            << "the saver's holdings after cycle " << cycle
            << " could not be read: " << tableRow(cycle, next, after.back());
        if (cycle <= 3 || cycle % 10 == 0 || cycle == cycles) {
            table += tableRow(cycle, next, after.back());
        }
        if (cycle > 3) {
            const int first = (cycle - 1) % 3;
            EXPECT_EQ(grown(after.back(), after[first]), "")
                << "after cycle " << cycle << " against after cycle " << first + 1
                << ", both ending at " << describeSize(next);
        }
    }
    std::cout << table;
    const char* tablePath = std::getenv("TARNEL_SAVER_CYCLES_TABLE");
    if (tablePath != nullptr) std::ofstream(tablePath) << table;
    expectQuietEnd(saver, "after " + std::to_string(cycles) + " cycles");
}

// The times of the swaps that the swap clock has written so far.
std::vector<long long> swapTimes(const std::string& log) {
    std::vector<long long> times;
    std::istringstream lines(readFile(log));
    for (long long time = 0; lines >> time;) times.push_back(time);
    return times;
}

// The most swaps within any one second: [t, t + 1 s) from each swap on.
std::size_t mostInOneSecond(const std::vector<long long>& times) {
    std::size_t most = 0;
    for (std::size_t first = 0, last = 0; first < times.size(); ++first) {
        while (last < times.size() && times[last] < times[first] + 1000000000LL) ++last;
        most = std::max(most, last - first);
    }
    return most;
}

TEST_F(SaverWindow, NeverDrawsMoreThan61FramesInAnySecond) {
    const Window window = makeWindow(square);
    const std::string log = (std::filesystem::current_path() / "swaps.log").string();
    std::remove(log.c_str());
    Saver saver(displayName(), argumentsFor(Naming::Option, window),
                {"LD_PRELOAD=" TARNEL_SWAP_CLOCK, "TARNEL_SWAP_LOG=" + log});
    std::vector<long long> times;
    const bool threeSeconds = waitUntil(
        [&] {
            times = swapTimes(log);
            return times.size() > 1 && times.back() - times.front() >= 3000000000LL;
        },
        pictureTimeout);
    ASSERT_TRUE(threeSeconds) << "the saver swapped " << times.size() << " times; see "
                              << saver.errors();
    EXPECT_LE(mostInOneSecond(times), 61u)
        << times.size() << " swaps over " << (times.back() - times.front()) / 1000000 << " ms";
    expectQuietEnd(saver, "counted");
}

struct BadInput {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string error;  // the one line on stderr; GONE stands for the gone window's id
};

TEST_F(SaverWindow, RefusesBadInputWithOneLineAndAnErrorStatus) {
    // A window that was there and is no longer: no other window takes its id.
    const Window window = makeWindow(square);
    destroyWindow(window);
    std::ostringstream gone;
    gone << "0x" << std::hex << window;
    const BadInput cases[] = {
        {"a variable that is no number",
         {"-root"},
         {"XSCREENSAVER_WINDOW=zz"},
         "XSCREENSAVER_WINDOW 'zz' is no window id"},
        {"an option that is no number",
         {"-window-id", "0x6000zz"},
         {},
         "-window-id '0x6000zz' is no window id"},
        {"a variable's window that does not exist",
         {},
         {"XSCREENSAVER_WINDOW=GONE"},
         "no window GONE"},
        {"an option's window that does not exist",
         {"--window-id", std::to_string(window)},
         {},
         "no window GONE"},
        {"an unknown option", {"--fast"}, {}, "unknown option '--fast'"},
        {"a speed too high", {"-speed", "21"}, {}, "the speed 21 is outside 0.5 to 20"},
        {"a speed that is no number", {"-speed", "x"}, {}, "the speed 'x' is no number"},
        {"no display", {}, {"DISPLAY=:4999"}, "cannot open the display ':4999'"},
    };
    for (const BadInput& c : cases) {
        std::vector<std::string> environment;
        for (std::string variable : c.environment) {
            const std::size_t at = variable.find("GONE");
            if (at != std::string::npos) variable.replace(at, 4, gone.str());
            environment.push_back(variable);
        }
        std::string error = c.error;
        if (error.find("GONE") != std::string::npos) {
            error.replace(error.find("GONE"), 4, gone.str());
        }
        Saver saver(displayName(), c.arguments, environment);
        const std::optional<int> status = saver.waitForExit(exitTimeout);
        if (!status) FAIL() << c.what << ": the saver went on";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
            << c.what << ": it ended with " << describeStatus(*status);
        EXPECT_EQ(saver.errors(), "tarnel-saver: " + error + "\n") << c.what;
        EXPECT_EQ(saver.output(), "") << c.what;
    }
    struct stat core = {};
    EXPECT_NE(stat("core", &core), 0) << "a core file was left";
}

}  // namespace
