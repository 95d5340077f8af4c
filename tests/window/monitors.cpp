#include "monitors.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "camera.h"
#include "frame.h"

namespace {

// The millimetres of a pixel at 96 dots an inch, for the monitors' sizes.
constexpr double millimetresAPixel = 25.4 / 96;

}  // namespace

std::string setMonitors(Display* display, const std::vector<Monitor>& monitors) {
    const Window root = DefaultRootWindow(display);
    int count = 0;
    XRRMonitorInfo* listed = XRRGetMonitors(display, root, False, &count);
    if (listed == nullptr) return "RandR lists no monitors";
    // Those of a test before; the server's own follows its output.
    for (int i = 0; i < count; ++i) {
        if (listed[i].automatic == False) XRRDeleteMonitor(display, root, listed[i].name);
    }
    XRRFreeMonitors(listed);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr || resources->noutput < 1) return "RandR lists no output";
    const RROutput output = resources->outputs[0];
    XRRFreeScreenResources(resources);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Monitor& wanted = monitors[i];
        XRRMonitorInfo* monitor = XRRAllocateMonitor(display, i == 0 ? 1 : 0);
        monitor->name = XInternAtom(display, wanted.name.c_str(), False);
        monitor->primary = wanted.primary ? True : False;
        monitor->x = wanted.x;
        monitor->y = wanted.y;
        monitor->width = wanted.width;
        monitor->height = wanted.height;
        monitor->mwidth = static_cast<int>(wanted.width * millimetresAPixel);
        monitor->mheight = static_cast<int>(wanted.height * millimetresAPixel);
        if (i == 0) monitor->outputs[0] = output;
        XRRSetMonitor(display, root, monitor);
        XFree(monitor);
    }
    XSync(display, False);
    listed = XRRGetMonitors(display, root, False, &count);
    XRRFreeMonitors(listed);
    // With none given, the screen's own monitor is listed again.
    const int expected = std::max(1, static_cast<int>(monitors.size()));
    return count == expected ? ""
                             : "RandR lists " + std::to_string(count) + " monitors, not " +
                                   std::to_string(expected);
}

void PrintTo(const Desk& desk, std::ostream* out) {
    *out << desk.name << ":";
    for (const Monitor& monitor : desk.monitors) {
        *out << " " << monitor.width << "x" << monitor.height << "+" << monitor.x << "+"
             << monitor.y << (monitor.primary ? " primary" : "");
    }
}

Monitor deskAround(const std::vector<Monitor>& monitors) {
    Monitor desk{"desk", monitors.front().x, monitors.front().y, 0, 0};
    int right = desk.x;
    int bottom = desk.y;
    for (const Monitor& monitor : monitors) {
        desk.x = std::min(desk.x, monitor.x);
        desk.y = std::min(desk.y, monitor.y);
        right = std::max(right, monitor.x + monitor.width);
        bottom = std::max(bottom, monitor.y + monitor.height);
    }
    desk.width = right - desk.x;
    desk.height = bottom - desk.y;
    return desk;
}

Frame onMonitor(const Frame& picture, const Monitor& monitor, Pixel corner) {
    return crop(picture, {monitor.x - corner.x, monitor.y - corner.y}, monitor.width,
                monitor.height);
}

int litOffTheMonitors(const Frame& picture, const std::vector<Monitor>& monitors, Pixel corner) {
    int lit = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const auto shows = [&](const Monitor& m) {
                const int left = m.x - corner.x;
                const int top = m.y - corner.y;
                return x >= left && x < left + m.width && y >= top && y < top + m.height;
            };
            const bool black = picture.at({x, y}) == Rgb{0, 0, 0};
            if (!black && std::none_of(monitors.begin(), monitors.end(), shows)) ++lit;
        }
    }
    return lit;
}
