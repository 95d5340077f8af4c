// Runs the real program in a private X server, types real keys at its window
// and reads the window's real pixels. Where things should appear is worked out
// from the program's camera, not taken from a picture.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "png_writer.h"

// Last: Xlib defines macros such as None and Bool that clash with GoogleTest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous bounds: Mesa's software renderer under Xvfb can be slow on a busy machine.
constexpr seconds startTimeout{30};
constexpr seconds keyTimeout{10};
constexpr seconds solveTimeout{120};
constexpr seconds exitTimeout{10};
// How long a picture has to stay the same to count as standing still.
constexpr milliseconds stillPeriod{1000};
constexpr milliseconds pollInterval{10};

// ---- The program's camera ----

struct Vec3 {
    double x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(double k, Vec3 v) {
    return {k * v.x, k * v.y, k * v.z};
}
double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalized(const Vec3& v) {
    return (1.0 / std::sqrt(dot(v, v))) * v;
}

const Vec3 startingEye{0, 25, 30};
const Vec3 viewCentre{0, 0, -10};

// A window pixel, counted from the top left as X counts them.
struct Pixel {
    int x, y;
};

struct View {
    Vec3 eye;
    int width, height;
};

// gluLookAt(eye, centre, up y), gluPerspective(60°, width / height) and the
// viewport over the whole window.
Pixel project(const View& view, const Vec3& world) {
    const Vec3 forward = normalized(viewCentre - view.eye);
    const Vec3 side = normalized(cross(forward, {0, 1, 0}));
    const Vec3 up = cross(side, forward);
    const Vec3 offset = world - view.eye;
    const double depth = dot(forward, offset);
    const double focal = std::sqrt(3.0);  // cot(30°), for the 60° field of view
    const double aspect = static_cast<double>(view.width) / view.height;
    const double ndcX = focal / aspect * dot(side, offset) / depth;
    const double ndcY = focal * dot(up, offset) / depth;
    return {static_cast<int>(std::floor((ndcX + 1) / 2 * view.width)),
            static_cast<int>(std::floor((1 - ndcY) / 2 * view.height))};
}

// ---- The scene ----

enum class Colour { Black, Grey, Magenta, Blue, Green, Yellow, Orange, Red, Other };

const char* nameOf(Colour colour) {
    static const char* const names[] = {"black",  "grey",   "magenta", "blue", "green",
                                        "yellow", "orange", "red",     "other"};
    return names[static_cast<int>(colour)];
}

struct Ring {
    Colour colour;
    double r, g, b;
    double radius;  // of the tube's centre line
    double height;  // resting on the bottom of a full stack
};

// Bottom to top.
constexpr Ring stack[] = {
    {Colour::Magenta, 1, 0, 1, 3.0, 2},   {Colour::Blue, 0, 0, 1, 2.625, 4},
    {Colour::Green, 0, 1, 0, 2.25, 6},    {Colour::Yellow, 1, 1, 0, 1.875, 8},
    {Colour::Orange, 1, 0.5, 0, 1.5, 10}, {Colour::Red, 1, 0, 0, 1.125, 12},
};
constexpr double tubeRadius = 1.0;
constexpr double pegXs[] = {-10, 0, 10};
constexpr double coneRadius = 2.0;
constexpr double coneHeight = 16.0;
// Above the top ring (y 13) yet where the cone is still a few pixels wide.
constexpr double coneProbeHeight = 14.0;
// The highest a ring gets in flight: the lift height plus one step of overshoot.
constexpr double highestFlight = 23.0;

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

// Lit or in shadow a surface keeps its hue, so a pixel is judged by its
// channels relative to the brightest one.
Colour classify(Rgb pixel) {
    const int high = std::max({pixel.r, pixel.g, pixel.b});
    const int low = std::min({pixel.r, pixel.g, pixel.b});
    if (high < 8) return Colour::Black;
    if (high - low <= 4 + high / 10) return Colour::Grey;
    for (const Ring& ring : stack) {
        const double tolerance = 0.2;
        if (std::abs(pixel.r / double(high) - ring.r) < tolerance &&
            std::abs(pixel.g / double(high) - ring.g) < tolerance &&
            std::abs(pixel.b / double(high) - ring.b) < tolerance) {
            return ring.colour;
        }
    }
    return Colour::Other;
}

bool isColoured(Colour colour) {
    return colour != Colour::Black && colour != Colour::Grey;
}

struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    bool empty() const { return pixels.empty(); }
    bool contains(Pixel p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
    Rgb at(Pixel p) const { return pixels[static_cast<std::size_t>(p.y) * width + p.x]; }
    bool operator==(const Frame& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

std::string describe(Pixel p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// Columns [left, right) and rows [top, bottom), clipped to the frame.
struct Rect {
    int left, top, right, bottom;
};

// The window area a world-space box covers.
Rect screenBox(const View& view, Vec3 low, Vec3 high) {
    Rect box{view.width, view.height, 0, 0};
    for (double x : {low.x, high.x}) {
        for (double y : {low.y, high.y}) {
            for (double z : {low.z, high.z}) {
                const Pixel p = project(view, {x, y, z});
                box = {std::min(box.left, p.x), std::min(box.top, p.y),
                       std::max(box.right, p.x + 1), std::max(box.bottom, p.y + 1)};
            }
        }
    }
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, view.width),
            std::min(box.bottom, view.height)};
}

// Around the peg's cone up to the top ring's height: any ring on the peg shows there.
Rect pegBox(const View& view, int peg) {
    const double reach = coneRadius + 0.2;
    return screenBox(view, {pegXs[peg] - reach, 0, -reach},
                     {pegXs[peg] + reach, stack[5].height + tubeRadius, reach});
}

// The rows above every cone's tip: only a ring in flight is ever drawn there.
Rect flightBand(const View& view) {
    int top = view.height;
    for (double x : pegXs) top = std::min(top, project(view, {x, coneHeight, 0}).y);
    return {0, 0, view.width, std::max(top - 6, 0)};
}

struct Footprint {
    std::vector<Colour> colours;  // each coloured one seen, once
    int left = 0, right = -1;     // columns of the coloured pixels
};

Footprint colouredIn(const Frame& frame, Rect area) {
    Footprint found;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Colour colour = classify(frame.at({x, y}));
            if (!isColoured(colour)) continue;
            if (std::find(found.colours.begin(), found.colours.end(), colour) ==
                found.colours.end()) {
                found.colours.push_back(colour);
            }
            if (found.right < found.left) found.left = found.right = x;
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    return found;
}

std::string firstPixelNotIn(const Frame& frame, Rect area, bool greyAllowed) {
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const Colour colour = classify(frame.at({x, y}));
            if (colour == Colour::Black || (greyAllowed && colour == Colour::Grey)) continue;
            return std::string(nameOf(colour)) + " at " + describe({x, y});
        }
    }
    return "";
}

// The first and last column anything should be drawn in: the cones' feet and
// tips, and the rings' outer rims (the upper, nearer ones can stick out further).
std::pair<int, int> predictedColumns(const View& view, int stackPeg) {
    std::pair<int, int> columns{view.width, -1};
    auto widen = [&](const Vec3& centre, double radius, double height) {
        for (int degree = 0; degree < 360; ++degree) {
            const double angle = degree * std::acos(-1.0) / 180;
            const Pixel p = project(
                view, centre + Vec3{radius * std::cos(angle), height, radius * std::sin(angle)});
            columns = {std::min(columns.first, p.x), std::max(columns.second, p.x)};
        }
    };
    for (double x : pegXs) {
        widen({x, 0, 0}, coneRadius, 0);
        widen({x, 0, 0}, 0, coneHeight);  // seen from the side, a tip can stick out further
    }
    for (const Ring& ring : stack) {
        widen({pegXs[stackPeg], 0, 0}, ring.radius + tubeRadius, ring.height);
    }
    return columns;
}

std::pair<int, int> drawnColumns(const Frame& frame) {
    std::pair<int, int> columns{frame.width, -1};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            if (classify(frame.at({x, y})) == Colour::Black) continue;
            columns = {std::min(columns.first, x), std::max(columns.second, x)};
        }
    }
    return columns;
}

// How the frame differs from the whole stack standing on one peg, seen from the
// given eye: black background, three grey cones, the six rings in order, the
// other pegs bare and nothing at flight height. Empty when it does not differ.
std::string stackMismatch(const Frame& frame, int stackPeg, Vec3 eye = startingEye) {
    if (frame.empty()) return "no picture of the window";
    const View view{eye, frame.width, frame.height};
    std::ostringstream problems;
    auto expect = [&](const std::string& what, Pixel p, Colour expected) {
        if (!frame.contains(p)) {
            problems << what << " projects outside the window at " << describe(p) << "; ";
        } else if (classify(frame.at(p)) != expected) {
            problems << what << " at " << describe(p) << " is " << nameOf(classify(frame.at(p)))
                     << ", not " << nameOf(expected) << "; ";
        }
    };
    const int w = frame.width;
    const int h = frame.height;
    for (Pixel corner : {Pixel{0, 0}, Pixel{w - 1, 0}, Pixel{0, h - 1}, Pixel{w - 1, h - 1}}) {
        expect("corner", corner, Colour::Black);
    }
    for (double x : {-5.0, 5.0}) {
        expect("the gap between two cones", project(view, {x, coneProbeHeight, 0}), Colour::Black);
    }
    for (int peg = 0; peg < 3; ++peg) {
        const std::string name = "peg " + std::to_string(peg);
        expect(name + "'s cone", project(view, {pegXs[peg], coneProbeHeight, 0}), Colour::Grey);
        if (peg == stackPeg) continue;
        const std::string stray = firstPixelNotIn(frame, pegBox(view, peg), true);
        if (!stray.empty()) problems << name << " should be bare but shows " << stray << "; ";
    }
    int level = 0;
    for (const Ring& ring : stack) {
        // A point inside the tube, towards the viewer: the tube's own surface covers it.
        const Vec3 inside{pegXs[stackPeg], ring.height, ring.radius + tubeRadius / 2};
        expect("ring " + std::to_string(level++) + " from the bottom", project(view, inside),
               ring.colour);
    }
    const std::string inFlight = firstPixelNotIn(frame, flightBand(view), false);
    if (!inFlight.empty()) problems << "the flight height should be clear but shows " << inFlight;
    const auto predicted = predictedColumns(view, stackPeg);
    const auto drawn = drawnColumns(frame);
    const int tolerance = 3;
    if (std::abs(drawn.first - predicted.first) > tolerance ||
        std::abs(drawn.second - predicted.second) > tolerance) {
        problems << "drawn in columns " << drawn.first << " to " << drawn.second << ", not "
                 << predicted.first << " to " << predicted.second << "; ";
    }
    return problems.str();
}

// During a solve, anything above the cones is the one ring in flight: one colour,
// no wider than the largest ring at its nearest.
std::string flightTrail(const Frame& frame) {
    if (frame.empty()) return "no picture of the window";
    const View view{startingEye, frame.width, frame.height};
    const Footprint seen = colouredIn(frame, flightBand(view));
    const double reach = stack[0].radius + tubeRadius;
    const int widest = project(view, {reach, highestFlight, reach}).x -
                       project(view, {-reach, highestFlight, reach}).x + 4;
    std::string problems;
    if (seen.colours.size() > 1) {
        problems += "more than one ring at flight height:";
        for (Colour colour : seen.colours) problems += std::string(" ") + nameOf(colour);
        problems += "; ";
    }
    if (seen.right - seen.left >= widest) {
        problems += "colour across columns " + std::to_string(seen.left) + " to " +
                    std::to_string(seen.right) + " at flight height, wider than one ring; ";
    }
    return problems;
}

// ---- Keys ----

struct Key {
    KeySym symbol;
    bool shifted;
    std::string name;
};

Key letter(char c) {
    const bool upper = c >= 'A' && c <= 'Z';
    return {static_cast<KeySym>(XK_a + (upper ? c - 'A' : c - 'a')), upper, std::string(1, c)};
}

const Key space{XK_space, false, "space"};
const Key escape{XK_Escape, false, "escape"};

// ---- Processes ----

// Starts a child that dies with this process, with its output in the given files.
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

// The child's wait status once it has ended within the timeout.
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
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Xlib's default handler ends the process; a window that has just gone away is
// an ordinary event for these tests.
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

// A private X server on a free display, for the whole test program.
class XServer {
public:
    XServer() {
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
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!waitForExit(pid_, exitTimeout)) killAndReap(pid_);
        }
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

private:
    static std::string readLine(int fd) {
        std::string line;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// ---- The fixture: one fresh program for each test ----

class TarnelWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XServer; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        display_ = server_->display();
        ASSERT_NE(display_, nullptr) << "Xvfb did not start; see xvfb.log";
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        outPath_ = test + ".stdout";
        errPath_ = test + ".stderr";
        program_ = spawn({TARNEL_PROGRAM}, {"DISPLAY=" + server_->name(), "MESA_DEBUG=1"}, outPath_,
                         errPath_);
        ASSERT_GT(program_, 0);
        ASSERT_TRUE(waitUntil([&] { return findWindow(); }, startTimeout))
            << "no viewable window named tarnel";
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
        ASSERT_TRUE(awaitFrame(
            [](const Frame& frame) {
                return drawnColumns(frame).second < 0 ? "nothing drawn yet" : "";
            },
            startTimeout));
    }

    void TearDown() override {
        if (HasFailure() && screenshots_ == 0) std::cerr << saveScreenshot() << "\n";
        if (program_ > 0) {
            const std::optional<int> status = close();
            if (!status) {
                ADD_FAILURE() << "the program did not end on the close request";
            } else {
                EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
            }
        }
        EXPECT_EQ(readFile(outPath_), "") << "the program wrote to stdout";
        EXPECT_EQ(readFile(errPath_), "") << "the program wrote to stderr";
    }

    // Asks the program to close, as a window manager would, and waits for it to
    // end; kills it when it does not. The wait status when it ended by itself.
    std::optional<int> close() {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window_, False, NoEventMask, &event);
        XSync(display_, False);
        const std::optional<int> status = waitForExit(program_, exitTimeout);
        if (!status) killAndReap(program_);
        program_ = -1;
        return status;
    }

    bool running() {
        int status = 0;
        if (waitpid(program_, &status, WNOHANG) != program_) return true;
        std::cerr << "the program ended by itself: " << describeStatus(status) << "\n";
        program_ = -1;
        return false;
    }

    bool findWindow() {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) ==
            0) {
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

    Frame grabFrame() {
        Frame frame;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, window_, &attributes) == 0) return frame;
        XImage* image = XGetImage(display_, window_, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap);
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
        lastFrame_ = frame;
        return frame;
    }

    template <typename Condition>
    static bool waitUntil(Condition done, milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(pollInterval);
        }
        return true;
    }

    // Polls frames until one has no mismatch, or the timeout passes.
    ::testing::AssertionResult awaitFrame(const std::function<std::string(const Frame&)>& mismatch,
                                          milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const std::string problem = mismatch(grabFrame());
            if (problem.empty()) return ::testing::AssertionSuccess();
            if (Clock::now() > deadline) {
                return ::testing::AssertionFailure()
                       << "after " << timeout.count() << " ms: " << problem << saveScreenshot();
            }
            std::this_thread::sleep_for(pollInterval);
        }
    }

    ::testing::AssertionResult awaitStack(int peg, milliseconds timeout,
                                          const Vec3& eye = startingEye) {
        return awaitFrame([&](const Frame& frame) { return stackMismatch(frame, peg, eye); },
                          timeout);
    }

    ::testing::AssertionResult awaitSame(const Frame& expected, milliseconds timeout) {
        return awaitFrame(
            [&](const Frame& frame) { return frame == expected ? "" : "the picture differs"; },
            timeout);
    }

    ::testing::AssertionResult awaitChange(const Frame& from, milliseconds timeout) {
        return awaitFrame(
            [&](const Frame& frame) {
                return frame.empty() || frame == from ? "the picture did not change" : "";
            },
            timeout);
    }

    // The picture stays as it is for a while.
    ::testing::AssertionResult staysStill() {
        const Frame before = grabFrame();
        std::this_thread::sleep_for(stillPeriod);
        if (grabFrame() == before) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the picture changed";
    }

    void type(const Key& key, int times = 1) {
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

    void resize(int width, int height) {
        XResizeWindow(display_, window_, width, height);
        XSync(display_, False);
    }

    // Keeps the last picture taken, for a failure; says where.
    std::string saveScreenshot() {
        if (lastFrame_.empty()) return " (no picture of the window to keep)";
        std::vector<std::uint8_t> rgb;
        for (const Rgb& p : lastFrame_.pixels) rgb.insert(rgb.end(), {p.r, p.g, p.b});
        char* directory = getcwd(nullptr, 0);
        const std::string path = std::string(directory) + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "-" + std::to_string(++screenshots_) + ".png";
        std::free(directory);
        if (!png::write(path, lastFrame_.width, lastFrame_.height, rgb)) {
            return " (could not write " + path + ")";
        }
        return "\nscreenshot of the window: " + path;
    }

    static XServer* server_;
    Display* display_ = nullptr;
    pid_t program_ = -1;
    Window window_ = 0;
    Frame lastFrame_;
    int screenshots_ = 0;
    std::string outPath_, errPath_;
};

XServer* TarnelWindow::server_ = nullptr;

// Enough presses of j to solve in seconds, slow enough to watch each flight.
constexpr int fastSolve = 30;

TEST_F(TarnelWindow, FirstFrameShowsTheWholeStackOnTheLeftPeg) {
    EXPECT_EQ(stackMismatch(grabFrame(), 0), "");
}

TEST_F(TarnelWindow, SolveEndsWithTheStackOnTheRightPegLeavingNoTrail) {
    type(letter('j'), fastSolve);
    const Frame start = grabFrame();
    type(letter('s'));
    ASSERT_TRUE(awaitChange(start, keyTimeout)) << "s did not start the solve";
    // Only the lower-case r resets: this one must not stop the solve.
    type(letter('R'));
    std::string trail;
    const auto solved = awaitFrame(
        [&](const Frame& frame) {
            // A trail ends the wait at once; the check below reports it.
            trail = flightTrail(frame);
            return trail.empty() ? stackMismatch(frame, 2) : "";
        },
        solveTimeout);
    ASSERT_EQ(trail, "");
    ASSERT_TRUE(solved);
    EXPECT_TRUE(staysStill()) << "something moves after the solve";
}

TEST_F(TarnelWindow, ResetInFlightBringsTheStackBackAndWaitsForStart) {
    type(letter('j'), fastSolve / 3);
    type(letter('s'));
    // The second ring to move is orange: once any other than red is in the
    // air, the solve is well under way.
    ASSERT_TRUE(awaitFrame(
        [](const Frame& frame) {
            const View view{startingEye, frame.width, frame.height};
            const auto colours = colouredIn(frame, flightBand(view)).colours;
            const bool onlyRed = std::all_of(colours.begin(), colours.end(),
                                             [](Colour colour) { return colour == Colour::Red; });
            return onlyRed ? "no ring but red in flight yet" : "";
        },
        solveTimeout));
    type(letter('r'));
    ASSERT_TRUE(awaitStack(0, keyTimeout));
    EXPECT_TRUE(staysStill()) << "the solve went on after the reset";
    const Frame reset = grabFrame();
    type(letter('s'));
    EXPECT_TRUE(awaitChange(reset, keyTimeout)) << "s did not start the solve again";
}

struct EyeKey {
    char key, opposite;
    Vec3 step;  // how far one press moves the eye
};

TEST_F(TarnelWindow, EyeKeysMoveTheViewAndTheirOppositesBringItBack) {
    const EyeKey eyeKeys[] = {{'x', 'X', {1, 0, 0}}, {'X', 'x', {-1, 0, 0}},
                              {'y', 'Y', {0, 1, 0}}, {'Y', 'y', {0, -1, 0}},
                              {'z', 'Z', {0, 0, 1}}, {'Z', 'z', {0, 0, -1}}};
    // Several presses, so a step the wrong way or of the wrong size shows.
    const int presses = 5;
    const Frame start = grabFrame();
    for (const EyeKey& eyeKey : eyeKeys) {
        SCOPED_TRACE(std::string("key ") + eyeKey.key);
        type(letter(eyeKey.key), presses);
        EXPECT_TRUE(awaitStack(0, keyTimeout, startingEye + double(presses) * eyeKey.step));
        type(letter(eyeKey.opposite), presses);
        ASSERT_TRUE(awaitSame(start, keyTimeout)) << "the opposite key did not undo it";
    }
}

TEST_F(TarnelWindow, OtherKeysChangeNothing) {
    const Key ignored[] = {letter('S'), letter('J'), letter('K'), letter('R'), space, escape};
    const Frame start = grabFrame();
    type(letter('x'));
    ASSERT_TRUE(awaitChange(start, keyTimeout));
    const Frame moved = grabFrame();
    type(letter('X'));
    ASSERT_TRUE(awaitSame(start, keyTimeout));
    for (const Key& key : ignored) {
        SCOPED_TRACE("key " + key.name);
        type(key);
        // Keys are handled in order: once x shows, the key before it has been too.
        type(letter('x'));
        EXPECT_TRUE(awaitSame(moved, keyTimeout));
        type(letter('X'));
        EXPECT_TRUE(awaitSame(start, keyTimeout));
        ASSERT_TRUE(running());
    }
    EXPECT_TRUE(staysStill()) << "one of the keys started something";
}

TEST_F(TarnelWindow, ResizedWindowIsDrawnForItsNewShape) {
    resize(1024, 512);
    EXPECT_TRUE(awaitStack(0, keyTimeout));
    resize(1024, 1);
    EXPECT_TRUE(awaitFrame(
        [](const Frame& frame) {
            return frame.width == 1024 && frame.height == 1 ? "" : "not 1024 × 1 yet";
        },
        keyTimeout));
    ASSERT_TRUE(running());
    resize(512, 512);
    EXPECT_TRUE(awaitStack(0, keyTimeout));
    EXPECT_TRUE(running());
}

TEST_F(TarnelWindow, CloseRequestEndsTheProgramMidSolve) {
    const Frame start = grabFrame();
    type(letter('s'));
    ASSERT_TRUE(awaitChange(start, keyTimeout));
    const std::optional<int> status = close();
    ASSERT_TRUE(status) << "the program did not end on the close request";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeStatus(*status);
}

}  // namespace
