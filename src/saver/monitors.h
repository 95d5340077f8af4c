// A desk of several monitors, each shown a picture of its own: where each
// one's picture goes in the saver's window, which spans them all.
#pragma once

#include <vector>

// A rectangle of the screen in pixels, from its top left, y going down, as
// the desktops list their monitors.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A rectangle of a window as OpenGL places a viewport: from the window's
// bottom left, y going up.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

bool operator==(const Viewport& a, const Viewport& b);

// The viewport of each monitor that shows some of the window, which stands
// at `window` on the same screen, in the order listed: each the whole
// monitor, at its own size, even where the window cuts it; a monitor listed
// twice, as mirrored screens may be, once. With none listed, or none showing
// any of the window, one viewport over the whole window.
std::vector<Viewport> monitorViewports(const std::vector<ScreenRect>& monitors,
                                       const ScreenRect& window);

// Whether the viewports cover every pixel of a window of that size, none
// overlapping another: then nothing is left to clear around them.
bool coverWindow(const std::vector<Viewport>& viewports, int width, int height);
