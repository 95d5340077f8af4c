#include "saver/monitors.h"

bool operator==(const Viewport& a, const Viewport& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

std::vector<Viewport> monitorViewports(const std::vector<ScreenRect>& monitors,
                                       const ScreenRect& window) {
    std::vector<Viewport> viewports;
    for (const ScreenRect& monitor : monitors) {
        if (monitor.width <= 0 || monitor.height <= 0 || !overlap(monitor, window)) continue;
        // OpenGL counts rows from the window's bottom.
        const int top = monitor.y - window.y;
        viewports.push_back({monitor.x - window.x, window.height - top - monitor.height,
                             monitor.width, monitor.height});
    }
    if (viewports.empty()) viewports.push_back({0, 0, window.width, window.height});
    return viewports;
}
