// A private X server, the program running in it, and the two ways the tests
// reach the program: XTest keys in, the window's pixels out.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frame.h"

// Last: Xlib defines macros such as None and Bool that clash with GoogleTest.
#include <X11/Xlib.h>

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds pollInterval{10};
// Generous: Mesa's software renderer under Xvfb can be slow on a busy machine,
// such as one of two cores running the other tests beside.
constexpr seconds exitTimeout{30};
// A compositor starts XWayland and its window manager as well.
constexpr seconds serverTimeout{60};

// Polls the condition until it holds; false when the timeout passes first.
template <typename Condition>
bool waitUntil(Condition done, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

// Starts a child that dies with this process, with its output in the given files.
pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const std::string& outPath, const std::string& errPath);

// The child's wait status once it has ended within the timeout.
std::optional<int> waitForExit(pid_t pid, milliseconds timeout);
void killAndReap(pid_t pid);
std::string describeStatus(int status);
std::string readFile(const std::string& path);
// The words of the command that the environment variable holds, split at
// spaces, then the arguments.
std::vector<std::string> commandIn(const char* variable, const std::vector<std::string>& arguments);

class Xvfb;

// A private X server on a free display, as large as the test screen. By
// default an Xvfb with no window manager, where keys are typed with XTest.
// When TARNEL_SERVER is "weston", the XWayland of a private weston, as a
// Wayland desktop runs an X program: weston's window manager frames the
// window and places it where it chooses, weston shows it on its output, and
// the keys reach the program through weston's seat. That output and that
// seat's keyboard are those of an Xvfb of weston's own, the screen, where the
// keys are typed with XTest.
class XServer {
public:
    // An Xvfb's screen is as large as the given one ("WIDTHxHEIGHTxDEPTH");
    // weston's output has a size of its own.
    explicit XServer(const std::string& xvfbScreen = "1280x1024x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // Where the program runs and its window is seen.
    Display* display() const;
    const std::string& name() const { return name_; }
    // The screen that a user looks at and whose keyboard types: under
    // weston its Xvfb, else the program's own server.
    Display* screen() const;
    // Why the server cannot serve the tests; empty once it can.
    const std::string& problem() const { return problem_; }
    // Whether a window manager places the windows, rather than the program.
    bool placesWindows() const { return xwayland_ != nullptr; }
    // Puts the text in the server's resource database, where a desktop's
    // settings put theirs (xrdb -load does the same); nullopt takes the
    // database away. A program started afterwards reads it.
    void setResources(const std::optional<std::string>& resources) const;

private:
    void startWeston();

    std::unique_ptr<Xvfb> xvfb_;
    pid_t weston_ = -1;
    std::string runtimeDir_;
    Display* xwayland_ = nullptr;
    std::string name_;
    std::string problem_;
};

struct Key {
    KeySym symbol;
    bool shifted;
    std::string name;
};

Key letter(char c);
extern const Key space;
extern const Key escape;
extern const Key enter;
// Caps Lock: one press turns it on, the next off.
extern const Key capsLock;

// Where the window is on the screen and how large, as X has it.
struct Placement {
    int x, y, width, height;
};

// The pixels of a rectangle of a window, as red, green and blue; empty when
// the window is not there.
Frame readImage(Display* display, Window window, const Placement& area);
// The whole window's pixels; empty when it is not there.
Frame grabWindow(Display* display, Window window);

// How a program is started. native: this build's own program, whatever
// TARNEL_COMMAND names. displayOption: the server named by GLUT's -display
// option, with DISPLAY empty. command: another program than tarnel, and
// windowName the name of the window it opens; with a windowSize, its window
// is the one of that size, of whatever name, found among those of no other
// program.
struct Launch {
    bool native = false;
    bool displayOption = false;
    std::vector<std::string> command;
    std::string windowName = "tarnel";
    std::optional<std::pair<int, int>> windowSize = std::nullopt;
};

inline Launch nativeLaunch() {
    Launch launch;
    launch.native = true;
    return launch;
}

// The program under test, started in the server with its output in files
// named after the test.
class Program {
public:
    Program(const XServer& server, const std::string& name, const Launch& launch = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Until it has been closed or seen to end.
    bool hasProcess() const { return pid_ > 0; }
    // How it ended, once it has ended by itself: its command, its status and
    // what it wrote; empty while it runs. Looking leaves it to be waited for.
    std::string ending() const;
    // Looks for its viewable window: by default, the one named "tarnel".
    bool findWindow();
    // Its window, once found.
    Window window() const { return window_; }
    // Whether its window is still there and viewable.
    bool windowShown() const;
    // Waits for the program to end by itself; its wait status if it did.
    std::optional<int> awaitEnd(milliseconds timeout);
    void focus();
    // Whether the window manager has made the window the active one, as the
    // root's _NET_ACTIVE_WINDOW says: under a Wayland compositor, the keys
    // reach only the window it has activated.
    bool isActive() const;
    // Asks the program to close, as a window manager would, and waits for it to
    // end; kills it when it does not. The wait status when it ended by itself.
    std::optional<int> close();
    // False, and says how, once the program has ended by itself.
    bool running() const;
    std::optional<Placement> placement() const;
    Frame grabFrame() const;
    // What the screen shows where the window stands.
    Frame grabShown() const { return grabShown(0); }
    // The same with a margin of the screen around it, cut at the screen's edges.
    Frame grabShown(int margin) const;
    void type(const Key& key, int times = 1) const;
    // A window manager marks each window it shows as such (WM_STATE
    // NormalState); with no window manager, the tests mark it themselves, as
    // one would, where the program waits for it. Where one runs, it has
    // marked the window so already.
    void markShown() const;
    void resize(int width, int height) const;
    std::string output() const { return readFile(outPath_); }
    std::string errors() const { return readFile(errPath_); }

private:
    Display* display_;
    Display* screen_;
    pid_t pid_ = -1;
    // Its wait status, once it has been waited for and has ended.
    std::optional<int> status_;
    Window window_ = 0;
    std::string command_;
    std::string windowName_;
    std::optional<std::pair<int, int>> windowSize_;
    std::string outPath_, errPath_;
};
