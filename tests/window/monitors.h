// A desk of several monitors in a test's X server: its one screen split into
// RandR 1.5 monitors, which Xinerama then lists as its screens too, as on a
// machine of that many monitors. The server is started with -noreset, or
// they would go with its last client.
#pragma once

#include <string>
#include <vector>

// Last: Xlib defines macros such as None and Bool that clash with GoogleTest.
#include <X11/Xlib.h>

struct Monitor {
    std::string name;
    int x, y, width, height;
    bool primary = false;  // listed first, by RandR and by Xinerama
};

// Lists these monitors in place of any listed before, the first of them
// showing the screen's output; empty once done, else what failed.
std::string setMonitors(Display* display, const std::vector<Monitor>& monitors);

// The smallest rectangle around them all, as a monitor named "desk".
Monitor deskAround(const std::vector<Monitor>& monitors);
