// The Linux screen saver: the savers' loop, drawn through GLX in the window
// that a screen saver gives it, in the root window, a picture on each
// monitor, or in a window of its own.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "puzzle/puzzle.h"
#include "render/render.h"
#include "saver/draw_monitors.h"
#include "saver/loop.h"
#include "saver/monitors.h"
#include "saver/pacing.h"
#include "saver/x11/options.h"
#include "shell/desktop.h"

namespace {

const char* const programName = "tarnel-saver";

[[noreturn]] void refuse(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", programName, problem.c_str());
    std::exit(1);
}

std::string hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// The savers stop their programs with SIGTERM (and a terminal with SIGINT):
// nothing is left to save, so the program ends on the spot.
void endAtOnce(int /*signal*/) {
    _exit(0);
}

void endOnSignals() {
    struct sigaction action = {};
    action.sa_handler = endAtOnce;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// X errors arrive for requests on a window that is not there, or no longer
// is; they are counted here and looked into where the program can act.
int xErrors = 0;

int countXError(Display* /*display*/, XErrorEvent* /*error*/) {
    ++xErrors;
    return 0;
}

// A connection to the X server that breaks (the server gone, say) ends the
// saver with one line, as every refusal does: Xlib's own message runs to one
// line or two by how the connection broke.
int connectionLost(Display* display) {
    refuse(std::string("the connection to the display '") + DisplayString(display) + "' was lost");
}

bool windowExists(Display* display, Window window, XWindowAttributes& attributes) {
    XSync(display, False);
    const int before = xErrors;
    const bool found = XGetWindowAttributes(display, window, &attributes) != 0;
    return found && xErrors == before;
}

// Whether GL can draw double-buffered, with depth, in windows of that visual.
bool drawsWithDepth(Display* display, XVisualInfo& visual) {
    int usesGl = 0;
    int rgba = 0;
    int doubleBuffered = 0;
    int depth = 0;
    return glXGetConfig(display, &visual, GLX_USE_GL, &usesGl) == 0 && usesGl != 0 &&
           glXGetConfig(display, &visual, GLX_RGBA, &rgba) == 0 && rgba != 0 &&
           glXGetConfig(display, &visual, GLX_DOUBLEBUFFER, &doubleBuffered) == 0 &&
           doubleBuffered != 0 && glXGetConfig(display, &visual, GLX_DEPTH_SIZE, &depth) == 0 &&
           depth > 0;
}

// The visual of the window's own kind, where GL can draw in it as it must.
XVisualInfo* usableVisualOf(Display* display, const XWindowAttributes& attributes) {
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (found != nullptr && !drawsWithDepth(display, *found)) {
        XFree(found);
        return nullptr;
    }
    return found;
}

// The window GL draws in, of that visual, at the parent's top left.
Window glWindow(Display* display, Window parent, XVisualInfo& visual, int width, int height) {
    XSetWindowAttributes attributes{};
    attributes.colormap =
        XCreateColormap(display, RootWindow(display, visual.screen), visual.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.background_pixel = BlackPixel(display, visual.screen);
    return XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 0, visual.depth, InputOutput, visual.visual,
                         CWColormap | CWBorderPixel | CWBackPixel, &attributes);
}

// Where the saver draws, and the window whose size and life it follows.
struct Surface {
    Window followed = 0;  // the given window, the root, or the own window
    Window drawn = 0;     // the followed window, or a child of it covering it
    XVisualInfo* visual = nullptr;
    int width = 0, height = 0;
    Atom closeRequest = 0;       // the window manager's, for a window of its own
    bool spansMonitors = false;  // the root, with a picture on each monitor
    std::vector<Viewport> pictures;
};

// The monitors that the X server lists: RandR's (1.5 and later), or
// Xinerama's screens where RandR lists none.
std::vector<ScreenRect> listedMonitors(Display* display, Window root) {
    std::vector<ScreenRect> monitors;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase) != False &&
        XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || minor >= 5)) {
        int count = 0;
        XRRMonitorInfo* listed = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; i < count; ++i) {
            monitors.push_back({listed[i].x, listed[i].y, listed[i].width, listed[i].height});
        }
        if (listed != nullptr) XRRFreeMonitors(listed);
    }
    if (!monitors.empty() || XineramaQueryExtension(display, &eventBase, &errorBase) == False ||
        XineramaIsActive(display) == False) {
        return monitors;
    }
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
    for (int i = 0; i < count; ++i) {
        monitors.push_back(
            {screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
    }
    if (screens != nullptr) XFree(screens);
    return monitors;
}

// Where the pictures go: on the root, one on each monitor; elsewhere one
// over the whole window, which a daemon gives for one monitor.
void placePictures(Display* display, Surface& surface) {
    const std::vector<ScreenRect> monitors = surface.spansMonitors
                                                 ? listedMonitors(display, surface.followed)
                                                 : std::vector<ScreenRect>{};
    surface.pictures = monitorViewports(monitors, {0, 0, surface.width, surface.height});
}

XVisualInfo* chooseGlVisual(Display* display) {
    int wanted[] = {GLX_RGBA,
                    GLX_DOUBLEBUFFER,
                    GLX_RED_SIZE,
                    1,
                    GLX_GREEN_SIZE,
                    1,
                    GLX_BLUE_SIZE,
                    1,
                    GLX_DEPTH_SIZE,
                    1,
                    None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), wanted);
    if (visual == nullptr) refuse("the display offers no double-buffered GL visual with depth");
    return visual;
}

// A window of the program's own, as tarnel opens its own: square, as large
// as the desktop's scale makes 512 logical pixels, at the screen's top left,
// titled "tarnel"; the window manager's close ends the program.
Surface ownWindow(Display* display) {
    Surface surface;
    surface.visual = chooseGlVisual(display);
    const char* const commandLine[] = {programName};
    surface.width = surface.height = firstWindowSide(1, commandLine);
    surface.drawn = surface.followed =
        glWindow(display, RootWindow(display, surface.visual->screen), *surface.visual,
                 surface.width, surface.height);
    XStoreName(display, surface.drawn, "tarnel");
    surface.closeRequest = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, surface.drawn, &surface.closeRequest, 1);
    // Heard of from before it is shown, so that a window manager's first
    // resize is never missed.
    XSelectInput(display, surface.drawn, StructureNotifyMask);
    XMapWindow(display, surface.drawn);
    return surface;
}

// Another program's window, or the root: drawn in where GL can draw in it
// as it must, else covered by a child window of a visual that can. Only the
// child is shown here: the window itself is its program's to show. Its
// changes are asked for before its size is read: a resize in between then
// comes as an event, where otherwise it would be lost.
Surface givenWindow(Display* display, Window window) {
    XSelectInput(display, window, StructureNotifyMask);
    XWindowAttributes attributes;
    if (!windowExists(display, window, attributes)) refuse("no window " + hex(window));
    Surface surface;
    surface.followed = window;
    surface.width = attributes.width;
    surface.height = attributes.height;
    surface.visual = usableVisualOf(display, attributes);
    if (surface.visual != nullptr) {
        surface.drawn = window;
    } else {
        surface.visual = chooseGlVisual(display);
        surface.drawn = glWindow(display, window, *surface.visual, surface.width, surface.height);
        XMapWindow(display, surface.drawn);
    }
    return surface;
}

void resize(Display* display, Surface& surface, int width, int height) {
    if (width == surface.width && height == surface.height) return;
    surface.width = width;
    surface.height = height;
    if (surface.drawn != surface.followed) {
        XResizeWindow(display, surface.drawn, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    }
    placePictures(display, surface);
}

// Takes every event that has come: size changes are followed; the window's
// end, or the window manager's close, ends the program.
void handleEvents(Display* display, Surface& surface) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == surface.followed) {
            resize(display, surface, event.xconfigure.width, event.xconfigure.height);
        }
        const bool destroyed =
            event.type == DestroyNotify && event.xdestroywindow.window == surface.followed;
        const bool closed = event.type == ClientMessage && surface.closeRequest != 0 &&
                            static_cast<Atom>(event.xclient.data.l[0]) == surface.closeRequest;
        if (destroyed || closed) std::exit(0);
    }
    if (xErrors == 0) return;
    // An error while drawing: most likely the window has just gone.
    XWindowAttributes attributes;
    if (!windowExists(display, surface.followed, attributes)) std::exit(0);
    refuse("the X server refused a request on window " + hex(surface.followed));
}

// Asks the driver to swap with the display's refresh, where it can.
void syncToDisplay(Display* display, GLXDrawable drawable) {
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr) return;
    const std::string offered = std::string(" ") + extensions + " ";
    if (offered.find(" GLX_EXT_swap_control ") != std::string::npos) {
        const auto setInterval = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (setInterval != nullptr) setInterval(display, drawable, 1);
    } else if (offered.find(" GLX_MESA_swap_control ") != std::string::npos) {
        const auto setInterval = reinterpret_cast<int (*)(unsigned)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (setInterval != nullptr) setInterval(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const SaverOptions options = readSaverOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                  std::getenv("XSCREENSAVER_WINDOW"));
    if (!options.problem.empty()) refuse(options.problem);
    endOnSignals();

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        refuse(std::string("cannot open the display '") + XDisplayName(nullptr) + "'");
    }
    XSetErrorHandler(countXError);
    XSetIOErrorHandler(connectionLost);
    int glErrorBase = 0;
    int glEventBase = 0;
    if (glXQueryExtension(display, &glErrorBase, &glEventBase) == False) {
        refuse("the display has no GLX");
    }

    Surface surface;
    switch (options.target) {
    case DrawingTarget::OwnWindow: surface = ownWindow(display); break;
    case DrawingTarget::GivenWindow: surface = givenWindow(display, options.windowId); break;
    case DrawingTarget::RootWindow:
        surface = givenWindow(display, DefaultRootWindow(display));
        surface.spansMonitors = true;
        break;
    }
    placePictures(display, surface);

    GLXContext context = glXCreateContext(display, surface.visual, nullptr, True);
    if (context == nullptr || glXMakeCurrent(display, surface.drawn, context) == False) {
        refuse("no GL context for window " + hex(surface.drawn));
    }
    syncToDisplay(display, surface.drawn);

    createPegs();
    setUpDrawingState();
    startSaver(flightSpeed(options.speed));
    FrameClock::time_point lastSwap{};
    for (;;) {
        handleEvents(display, surface);
        drawOnMonitors(surface.pictures, surface.width, surface.height);
        // Each swap waits for its turn, so that a driver with no sync to the
        // display still shows no more than 60 frames a second.
        lastSwap = nextFrameStart(lastSwap, FrameClock::now());
        std::this_thread::sleep_until(lastSwap);
        glXSwapBuffers(display, surface.drawn);
        saverTick();
    }
}
