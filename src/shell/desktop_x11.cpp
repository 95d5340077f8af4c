// X11, and XWayland on a Wayland desktop: a desktop scaled by its settings
// (GNOME, KDE, Xfce) sets Xft.dpi in the X resource database, where the
// toolkits read it; 96 is a scale of 1.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shell/desktop.h"
#include "shell/view.h"

namespace {

// The display GLUT opened: the one named after -display, else DISPLAY's.
const char* displayName(int argc, const char* const* argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) return argv[i + 1];
    }
    return nullptr;
}

// Xft.dpi as a number; NaN when the database has none or it is not one
// (trailing blanks aside).
double resourceDpi(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return NAN;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    double dpi = NAN;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 &&
        value.addr != nullptr) {
        char* end = nullptr;
        dpi = std::strtod(value.addr, &end);
        end += std::strspn(end, " \t");
        if (end == value.addr || *end != '\0') dpi = NAN;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

}  // namespace

int firstWindowSide(int argc, const char* const* argv) {
    // A connection of its own, made while GLUT's is open, so that the server
    // sees no moment without clients.
    Display* display = XOpenDisplay(displayName(argc, argv));
    // Where even GLUT's display has gone, there is no desktop to follow.
    if (display == nullptr) return logicalWindowSide;
    const int screen = DefaultScreen(display);
    const int side = scaledWindowSide(resourceDpi(display) / 96.0, DisplayWidth(display, screen),
                                      DisplayHeight(display, screen));
    XCloseDisplay(display);
    return side;
}
