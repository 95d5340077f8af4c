#include "x_session.h"

#include <fcntl.h>
#include <linux/prctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/X.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "frame.h"

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const std::string& outPath, const std::string& errPath) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // One file for both: one offset, so that neither writes over the other.
    const int err =
        errPath == outPath ? dup(out) : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(127);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (const std::string& assignment : environment) putenv(strdup(assignment.c_str()));
    std::vector<char*> argv(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), argv.begin(),
                   [](const std::string& word) { return const_cast<char*>(word.c_str()); });
    execvp(argv[0], argv.data());
    _exit(127);
}

std::optional<int> waitForExit(pid_t pid, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (Clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(pollInterval);
    }
}

void killAndReap(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

std::vector<std::string> commandIn(const char* variable,
                                   const std::vector<std::string>& arguments) {
    const char* text = std::getenv(variable);
    std::vector<std::string> words;
    std::istringstream split(text == nullptr ? "" : text);
    for (std::string word; split >> word;) words.push_back(word);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

std::string readFile(const std::string& path) {
    const std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// Xlib's default handler ends the process; a window that has just gone away is
// an ordinary event for these tests.
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

std::string readLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// An X server makes /tmp/.X<N>-lock, holding its process id, before it takes
// display N. Weston takes one for XWayland, so its lock tells which it took;
// but while it looks for a free display, it also holds for a moment the lock
// of each that it then finds taken by another server.
std::optional<std::string> displayLockedBy(pid_t pid) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", error)) {
        const std::string file = entry.path().filename();
        const std::string prefix = ".X";
        const std::string suffix = "-lock";
        if (file.size() <= prefix.size() + suffix.size() || file.rfind(prefix, 0) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        std::istringstream text(readFile(entry.path()));
        pid_t owner = 0;
        if (text >> owner && owner == pid) {
            return ":" + file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        }
    }
    return std::nullopt;
}

// A window's property of the given type, as Xlib hands it over; empty when
// the window does not have it.
std::string property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type,
                           &actualType, &format, &count, &left, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const std::size_t size = format == 32 ? sizeof(long) : format / 8;
        value.assign(reinterpret_cast<const char*>(data), count * size);
    }
    if (data != nullptr) XFree(data);
    return value;
}

// The name of the display's window manager, as it gives it on the window
// that the root names; empty when none runs.
std::string windowManagerName(Display* display) {
    const std::string check =
        property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != sizeof(long)) return "";
    long manager = 0;
    std::memcpy(&manager, check.data(), sizeof manager);
    return property(display, static_cast<Window>(manager), "_NET_WM_NAME",
                    XInternAtom(display, "UTF8_STRING", False));
}

// The process that listens on the display's socket: for weston's XWayland,
// weston, which opens the sockets and hands them to XWayland when it starts.
pid_t listenerOf(Display* display) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(ConnectionNumber(display), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return -1;
    }
    return peer.pid;
}

// A connection to the display, on which a window gone is no error.
Display* openDisplay(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display != nullptr) XSetErrorHandler(ignoreXError);
    return display;
}

// Asks a server to end, and ends it when it does not.
void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!waitForExit(pid, exitTimeout)) killAndReap(pid);
}

// A window's name: its WM_NAME where that is Latin-1 text, as GLUT gives it,
// else its _NET_WM_NAME, which is UTF-8, as a browser gives a page's title.
std::string windowName(Display* display, Window window) {
    char* latin1 = nullptr;
    if (XFetchName(display, window, &latin1) != 0 && latin1 != nullptr) {
        std::string name = latin1;
        XFree(latin1);
        return name;
    }
    return property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
}

// The size of weston's output, and of the Xvfb whose screen it fills.
constexpr int westonWidth = 2560;
constexpr int westonHeight = 1600;

// The name under which weston's window manager runs on its XWayland.
const std::string westonWindowManager = "Weston WM";

// The first viewable window anywhere below the root that passes the test:
// with a window manager, a window is the child of the frame that the
// manager makes.
template <typename Wanted>
Window viewableWindow(Display* display, Wanted wanted) {
    std::vector<Window> unseen{DefaultRootWindow(display)};
    while (!unseen.empty()) {
        const Window window = unseen.back();
        unseen.pop_back();
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) != 0 &&
            attributes.map_state == IsViewable && wanted(window, attributes)) {
            return window;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
            unseen.insert(unseen.end(), children, children + count);
        }
        if (children != nullptr) XFree(children);
    }
    return 0;
}

Window viewableWindowNamed(Display* display, const std::string& name) {
    return viewableWindow(display, [&](Window window, const XWindowAttributes& /*attributes*/) {
        return windowName(display, window) == name;
    });
}

// A window of the given size that no top-level window of a named program
// holds; the root's own children are top-level windows.
Window viewableWindowSized(Display* display, std::pair<int, int> size) {
    const Window root = DefaultRootWindow(display);
    return viewableWindow(display, [&](Window window, const XWindowAttributes& attributes) {
        if (window == root || attributes.width != size.first || attributes.height != size.second) {
            return false;
        }
        Window top = window;
        for (;;) {
            Window rootOfTree = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, top, &rootOfTree, &parent, &children, &count) == 0) {
                return false;
            }
            if (children != nullptr) XFree(children);
            if (parent == root) break;
            top = parent;
        }
        return windowName(display, top).empty();
    });
}

// The command that starts the program under test: the words of TARNEL_COMMAND,
// split at spaces, when it is set (another platform's program, through its
// emulator), else, or when native is set, the program of this build.
std::vector<std::string> programCommand(bool native) {
    std::vector<std::string> words = commandIn("TARNEL_COMMAND", {});
    if (native || words.empty()) return {TARNEL_PROGRAM};
    return words;
}

}  // namespace

Frame readImage(Display* display, Window window, const Placement& area) {
    Frame frame;
    XImage* image =
        XGetImage(display, window, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
    if (image == nullptr) return frame;
    auto channel = [](unsigned long pixel, unsigned long mask) {
        return static_cast<std::uint8_t>((pixel & mask) >> __builtin_ctzl(mask));
    };
    frame.width = image->width;
    frame.height = image->height;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            frame.pixels.push_back({channel(pixel, image->red_mask),
                                    channel(pixel, image->green_mask),
                                    channel(pixel, image->blue_mask)});
        }
    }
    XDestroyImage(image);
    return frame;
}

// An Xvfb on a free display, with one connection to it.
class Xvfb {
public:
    Xvfb(const std::string& size, const std::string& log) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // -displayfd: the server picks a free display and writes its number here.
        // -terminate: it also ends when this program's connection goes.
        // -noreset: it keeps its resource database when the other clients go.
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size,
                      "-nolisten", "tcp", "-terminate", "-noreset"},
                     {}, log, log);
        close(fds[1]);
        name_ = ":" + readLine(fds[0]);
        close(fds[0]);
        display_ = name_ == ":" ? nullptr : openDisplay(name_);
    }
    ~Xvfb() {
        if (display_ != nullptr) XCloseDisplay(display_);
        stop(pid_);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

XServer::XServer(const std::string& xvfbScreen) {
    const char* server = std::getenv("TARNEL_SERVER");
    const std::string kind = server == nullptr ? "" : server;
    if (kind.empty() || kind == "xvfb") {
        xvfb_ = std::make_unique<Xvfb>(xvfbScreen, "xvfb.log");
        name_ = xvfb_->name();
        if (display() == nullptr) problem_ = "Xvfb did not start; see xvfb.log";
    } else if (kind == "weston") {
        startWeston();
    } else {
        problem_ = "TARNEL_SERVER is '" + kind + "'; it can be xvfb or weston";
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (problem_.empty() && XTestQueryExtension(screen(), &event, &error, &major, &minor) == 0) {
        problem_ = "the X server on " + xvfb_->name() + " has no XTEST extension to type keys";
    }
}

void XServer::startWeston() {
    // The logs are named after the test program, which shares its folder
    // with the others.
    const std::string program = program_invocation_short_name;
    // Weston's headless back end has no seat: it never gives a window the
    // keyboard, and its window manager then keeps the X focus from every
    // window. So weston runs in an Xvfb of its own, whose keyboard is its
    // seat's, in a window that fills the Xvfb's screen, so that the pointer
    // is always over it and the keys always reach it.
    const std::string xvfbLog = program + ".xvfb.log";
    xvfb_ = std::make_unique<Xvfb>(
        std::to_string(westonWidth) + "x" + std::to_string(westonHeight) + "x24", xvfbLog);
    if (screen() == nullptr) {
        problem_ = "Xvfb did not start for weston; see " + xvfbLog;
        return;
    }
    // Weston's sockets and XWayland's go in a folder of this server's own, so
    // that test programs running side by side each have their own weston.
    std::string folder = std::filesystem::temp_directory_path() / "tarnel-weston-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        problem_ = "no folder of its own for weston";
        return;
    }
    runtimeDir_ = folder;
    // The output is as large as a desktop's, with room for every size the
    // tests give the window. The pixman renderer composes the output, as a
    // desktop's compositor does. A weston.ini of this server's own, so that a
    // user's cannot change the desktop, and in it no panel: weston 14 may put
    // the window where the program asks, the screen's top left, and its panel
    // would then cover the window's top.
    const std::string config = runtimeDir_ + "/weston.ini";
    std::ofstream(config) << "[shell]\npanel-position=none\n";
    const std::string log = program + ".weston.log";
    weston_ = spawn({"weston", "--backend=x11-backend.so", "--width=" + std::to_string(westonWidth),
                     "--height=" + std::to_string(westonHeight), "--use-pixman", "--xwayland",
                     "--config=" + config, "--socket=tarnel"},
                    {"DISPLAY=" + xvfb_->name(), "XDG_RUNTIME_DIR=" + runtimeDir_}, log, log);
    // Weston starts XWayland once the first X client connects.
    bool ended = false;
    waitUntil(
        [&] {
            const std::optional<std::string> locked = displayLockedBy(weston_);
            if (!locked) return ended = waitpid(weston_, nullptr, WNOHANG) == weston_;
            // A lock that weston held only for a moment names another
            // server's display, which may end while the tests use it.
            Display* display = openDisplay(*locked);
            if (display != nullptr && listenerOf(display) != weston_) {
                XCloseDisplay(display);
                return false;
            }
            name_ = *locked;
            xwayland_ = display;
            return xwayland_ != nullptr;
        },
        serverTimeout);
    if (ended) weston_ = -1;
    if (xwayland_ == nullptr) {
        problem_ = "weston's XWayland did not start; see " + log;
    } else if (!waitUntil([&] { return windowManagerName(xwayland_) == westonWindowManager; },
                          serverTimeout)) {
        // Until weston's window manager runs, a window would not be managed:
        // and where it never comes, this is not weston's XWayland.
        problem_ = "the X server on " + name_ +
                   " is not weston's XWayland: its window manager is '" +
                   windowManagerName(xwayland_) + "', not '" + westonWindowManager + "'";
    }
    // The pointer rests at the output's bottom right, beyond every window the
    // tests open, so that the cursor that weston draws covers none.
    XTestFakeMotionEvent(screen(), -1, westonWidth - 1, westonHeight - 1, CurrentTime);
    XSync(screen(), False);
}

XServer::~XServer() {
    if (xwayland_ != nullptr) XCloseDisplay(xwayland_);
    stop(weston_);
    std::error_code error;
    if (!runtimeDir_.empty()) std::filesystem::remove_all(runtimeDir_, error);
}

Display* XServer::display() const {
    if (xwayland_ != nullptr) return xwayland_;
    return xvfb_ ? xvfb_->display() : nullptr;
}

Display* XServer::screen() const {
    return xvfb_ ? xvfb_->display() : nullptr;
}

void XServer::setResources(const std::optional<std::string>& resources) const {
    // The database is the RESOURCE_MANAGER text of the first screen's root.
    Display* server = display();
    const Atom database = XInternAtom(server, "RESOURCE_MANAGER", False);
    const Window root = RootWindow(server, 0);
    if (resources) {
        XChangeProperty(server, root, database, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources->data()),
                        static_cast<int>(resources->size()));
    } else {
        XDeleteProperty(server, root, database);
    }
    XSync(server, False);
}

Key letter(char c) {
    const bool upper = c >= 'A' && c <= 'Z';
    return {static_cast<KeySym>(XK_a + (upper ? c - 'A' : c - 'a')), upper, std::string(1, c)};
}

const Key space{XK_space, false, "space"};
const Key escape{XK_Escape, false, "escape"};
const Key enter{XK_Return, false, "Return"};
const Key capsLock{XK_Caps_Lock, false, "Caps Lock"};

Program::Program(const XServer& server, const std::string& name, const Launch& launch)
    : display_(server.display()),
      screen_(server.screen()),
      windowName_(launch.windowName),
      windowSize_(launch.windowSize),
      outPath_(name + ".stdout"),
      errPath_(name + ".stderr") {
    std::vector<std::string> command =
        launch.command.empty() ? programCommand(launch.native) : launch.command;
    std::string display = server.name();
    if (launch.displayOption) {
        command.insert(command.end(), {"-display", display});
        display.clear();
    }
    for (const std::string& word : command) command_ += (command_.empty() ? "" : " ") + word;
    pid_ = spawn(command, {"DISPLAY=" + display, "MESA_DEBUG=1"}, outPath_, errPath_);
}

Program::~Program() {
    if (pid_ > 0) killAndReap(pid_);
}

bool Program::findWindow() {
    window_ = windowSize_ ? viewableWindowSized(display_, *windowSize_)
                          : viewableWindowNamed(display_, windowName_);
    return window_ != 0;
}

bool Program::windowShown() const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window_, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::optional<int> Program::awaitEnd(milliseconds timeout) {
    const std::optional<int> status = waitForExit(pid_, timeout);
    if (status) {
        pid_ = -1;
        status_ = status;
    }
    return status;
}

std::string Program::ending() const {
    std::optional<int> status = status_;
    siginfo_t child{};
    // WNOWAIT: the child stays to be waited for, by awaitEnd or close.
    if (pid_ > 0 &&
        waitid(P_PID, static_cast<id_t>(pid_), &child, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        child.si_pid == pid_) {
        status = child.si_code == CLD_EXITED ? W_EXITCODE(child.si_status, 0)
                                             : W_EXITCODE(0, child.si_status);
    }
    if (!status) return "";
    std::string report =
        "the program (" + command_ + ") has ended, with " + describeStatus(*status);
    const std::string out = output();
    const std::string err = errors();
    if (out.empty() && err.empty()) return report + ", writing nothing";
    if (!out.empty()) report += "; on stdout it wrote:\n" + out;
    const std::string between = out.empty() ? "; " : "\n";
    if (!err.empty()) report += between + "on stderr it wrote:\n" + err;
    return report;
}

void Program::focus() {
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

bool Program::isActive() const {
    const Atom property = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool read =
        XGetWindowProperty(display_, DefaultRootWindow(display_), property, 0, 1, False, XA_WINDOW,
                           &actualType, &format, &count, &after, &data) == Success;
    // A property of format 32 comes as longs.
    const bool active = read && data != nullptr && format == 32 && count == 1 &&
                        *reinterpret_cast<const unsigned long*>(data) == window_;
    if (data != nullptr) XFree(data);
    return active;
}

std::optional<int> Program::close() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, &event);
    XSync(display_, False);
    const std::optional<int> status = waitForExit(pid_, exitTimeout);
    if (!status) killAndReap(pid_);
    pid_ = -1;
    return status;
}

bool Program::running() const {
    const std::string ended = ending();
    if (ended.empty()) return true;
    std::cerr << ended << "\n";
    return false;
}

std::optional<Placement> Program::placement() const {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) return std::nullopt;
    // With no window manager the window is a child of the root, but the root's
    // own coordinates are asked for all the same.
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &x, &y,
                              &child) == 0) {
        return std::nullopt;
    }
    return Placement{x, y, attributes.width, attributes.height};
}

Frame grabWindow(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
    return readImage(display, window, {0, 0, attributes.width, attributes.height});
}

Frame Program::grabFrame() const {
    return grabWindow(display_, window_);
}

Frame Program::grabShown(int margin) const {
    const std::optional<Placement> where = placement();
    if (!where) return {};
    const int left = std::max(0, where->x - margin);
    const int top = std::max(0, where->y - margin);
    const int right =
        std::min(DisplayWidth(screen_, DefaultScreen(screen_)), where->x + where->width + margin);
    const int bottom =
        std::min(DisplayHeight(screen_, DefaultScreen(screen_)), where->y + where->height + margin);
    return readImage(screen_, DefaultRootWindow(screen_), {left, top, right - left, bottom - top});
}

void Program::type(const Key& key, int times) const {
    const KeyCode shift = XKeysymToKeycode(screen_, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(screen_, key.symbol);
    for (int i = 0; i < times; ++i) {
        if (key.shifted) XTestFakeKeyEvent(screen_, shift, True, CurrentTime);
        XTestFakeKeyEvent(screen_, code, True, CurrentTime);
        XTestFakeKeyEvent(screen_, code, False, CurrentTime);
        if (key.shifted) XTestFakeKeyEvent(screen_, shift, False, CurrentTime);
    }
    XSync(screen_, False);
}

void Program::markShown() const {
    const Atom state = XInternAtom(display_, "WM_STATE", False);
    const long normal[] = {NormalState, 0};
    XChangeProperty(display_, window_, state, state, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normal), 2);
    XSync(display_, False);
}

void Program::resize(int width, int height) const {
    // Wine 10 takes a size from outside only for a window marked shown.
    markShown();
    XResizeWindow(display_, window_, width, height);
    XSync(display_, False);
}
