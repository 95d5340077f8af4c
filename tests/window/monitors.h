// A desk of several monitors in a test's X server: its one screen split into
// RandR 1.5 monitors, which Xinerama then lists as its screens too, as on a
// machine of that many monitors. The server is started with -noreset, or
// they would go with its last client.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "camera.h"
#include "frame.h"

// Last: Xlib defines macros such as None and Bool that clash with GoogleTest.
#include <X11/Xlib.h>

struct Monitor {
    std::string name;
    int x, y, width, height;
    bool primary = false;  // listed first, by RandR and by Xinerama
};

// A desk of a test's table: its name and its monitors.
struct Desk {
    std::string name;
    std::vector<Monitor> monitors;
};

// For GoogleTest's messages: the name and each monitor's geometry.
void PrintTo(const Desk& desk, std::ostream* out);

// Lists these monitors in place of any listed before, the first of them
// showing the screen's output; empty once done, else what failed.
std::string setMonitors(Display* display, const std::vector<Monitor>& monitors);

// The smallest rectangle around them all, as a monitor named "desk".
Monitor deskAround(const std::vector<Monitor>& monitors);

// The part of a picture of the screen that the monitor shows, where the
// picture's top left stands at `corner` of the screen.
Frame onMonitor(const Frame& picture, const Monitor& monitor, Pixel corner = {0, 0});

// How many pixels of that picture no monitor shows and are not black.
int litOffTheMonitors(const Frame& picture, const std::vector<Monitor>& monitors,
                      Pixel corner = {0, 0});
