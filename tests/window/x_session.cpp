#include "x_session.h"

#include <fcntl.h>
#include <linux/prctl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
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
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

}  // namespace

XServer::XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    // -displayfd: the server picks a free display and writes its number here.
    // -terminate: it also ends when this program's connection goes.
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", "-terminate"},
                 {}, "xvfb.log", "xvfb.log");
    close(fds[1]);
    name_ = ":" + readLine(fds[0]);
    close(fds[0]);
    display_ = name_ == ":" ? nullptr : XOpenDisplay(name_.c_str());
    if (display_ != nullptr) XSetErrorHandler(ignoreXError);
}

XServer::~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!waitForExit(pid_, exitTimeout)) killAndReap(pid_);
    }
}

Key letter(char c) {
    const bool upper = c >= 'A' && c <= 'Z';
    return {static_cast<KeySym>(XK_a + (upper ? c - 'A' : c - 'a')), upper, std::string(1, c)};
}

const Key space{XK_space, false, "space"};
const Key escape{XK_Escape, false, "escape"};

std::vector<std::string> programCommand() {
    const char* command = std::getenv("TARNEL_COMMAND");
    if (command == nullptr || *command == '\0') return {TARNEL_PROGRAM};
    std::vector<std::string> words;
    std::istringstream text(command);
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

Program::Program(const XServer& server, const std::string& name)
    : display_(server.display()), outPath_(name + ".stdout"), errPath_(name + ".stderr") {
    pid_ =
        spawn(programCommand(), {"DISPLAY=" + server.name(), "MESA_DEBUG=1"}, outPath_, errPath_);
}

Program::~Program() {
    if (pid_ > 0) killAndReap(pid_);
}

bool Program::findWindow() {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) {
        return false;
    }
    window_ = 0;
    for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display_, children[i], &name) != 0 && std::string(name) == "tarnel" &&
            XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            window_ = children[i];
        }
        if (name != nullptr) XFree(name);
    }
    if (children != nullptr) XFree(children);
    return window_ != 0;
}

void Program::focus() {
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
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

bool Program::running() {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    std::cerr << "the program ended by itself: " << describeStatus(status) << "\n";
    pid_ = -1;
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

Frame Program::grabFrame() const {
    Frame frame;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) == 0) return frame;
    XImage* image =
        XGetImage(display_, window_, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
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

void Program::type(const Key& key, int times) const {
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display_, key.symbol);
    for (int i = 0; i < times; ++i) {
        if (key.shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (key.shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    XSync(display_, False);
}

void Program::resize(int width, int height) const {
    XResizeWindow(display_, window_, width, height);
    XSync(display_, False);
}
