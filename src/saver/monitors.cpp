#include "saver/monitors.h"

#include <algorithm>
#include <cstddef>
#include <vector>

bool operator==(const Viewport& a, const Viewport& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace {

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

ScreenRect asRect(const Viewport& view) {
    return {view.x, view.y, view.width, view.height};
}

}  // namespace

std::vector<Viewport> monitorViewports(const std::vector<ScreenRect>& monitors,
                                       const ScreenRect& window) {
    std::vector<Viewport> viewports;
    for (const ScreenRect& monitor : monitors) {
        if (monitor.width <= 0 || monitor.height <= 0 || !overlap(monitor, window)) continue;
        // OpenGL counts rows from the window's bottom.
        const int top = monitor.y - window.y;
        const Viewport view{monitor.x - window.x, window.height - top - monitor.height,
                            monitor.width, monitor.height};
        if (std::find(viewports.begin(), viewports.end(), view) == viewports.end()) {
            viewports.push_back(view);
        }
    }
    if (viewports.empty()) viewports.push_back({0, 0, window.width, window.height});
    return viewports;
}

bool coverWindow(const std::vector<Viewport>& viewports, int width, int height) {
    long covered = 0;
    for (std::size_t i = 0; i < viewports.size(); ++i) {
        const ScreenRect view = asRect(viewports[i]);
        for (std::size_t j = i + 1; j < viewports.size(); ++j) {
            if (overlap(view, asRect(viewports[j]))) return false;
        }
        // The part inside the window.
        const int left = std::max(view.x, 0);
        const int right = std::min(view.x + view.width, width);
        const int bottom = std::max(view.y, 0);
        const int top = std::min(view.y + view.height, height);
        if (right > left && top > bottom) {
            covered += static_cast<long>(right - left) * (top - bottom);
        }
    }
    return covered == static_cast<long>(width) * height;
}
