// Preloaded into the saver: the first time the saver asks for a window's
// structure events, that window is first changed from an X connection of
// this library's own, as another program might change it at that moment:
// TARNEL_CHANGE_WINDOW is "WIDTHxHEIGHT", a resize, or "destroy". Only then
// does the saver's own request go out. So whatever the saver learnt of the
// window before asking is out of date, every time.
#include <X11/X.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void changeWindow(Window window, const char* change) {
    Display* own = XOpenDisplay(nullptr);
    if (own == nullptr) return;
    unsigned width = 0;
    unsigned height = 0;
    if (std::strcmp(change, "destroy") == 0) {
        XDestroyWindow(own, window);
    } else if (std::sscanf(change, "%ux%u", &width, &height) == 2) {
        XResizeWindow(own, window, width, height);
    }
    // The change is the server's before the saver's next request.
    XSync(own, False);
    XCloseDisplay(own);
}

}  // namespace

extern "C" int XSelectInput(Display* display, Window window, long eventMask) {
    using Select = int (*)(Display*, Window, long);
    static const auto select = reinterpret_cast<Select>(dlsym(RTLD_NEXT, "XSelectInput"));
    static bool changed = false;
    const char* change = std::getenv("TARNEL_CHANGE_WINDOW");
    if (!changed && change != nullptr && (eventMask & StructureNotifyMask) != 0) {
        changed = true;
        changeWindow(window, change);
    }
    return select(display, window, eventMask);
}
