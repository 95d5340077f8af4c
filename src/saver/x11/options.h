// The Linux screen saver's command line and environment, as the savers and
// their settings dialogs give them.
#pragma once

#include <string>
#include <vector>

#include "saver/speed.h"

enum class DrawingTarget {
    OwnWindow,    // a window of the saver's own, as tarnel opens one
    GivenWindow,  // a window of another program's, named by its id
    RootWindow,   // the screen's root window
};

struct SaverOptions {
    DrawingTarget target = DrawingTarget::OwnWindow;
    unsigned long windowId = 0;  // the given window's
    double speed = 1.0;          // times tarnel's starting speed
    std::string problem;         // empty, or the one line that refuses them
};

// Reads the arguments after the program's name, each option with one dash
// or two: -root, -window-id ID and -speed N. saverWindow is the value of
// XSCREENSAVER_WINDOW, or null where it is not set; it wins over -root, and
// -window-id wins over it. A window id is hexadecimal after 0x, else decimal.
SaverOptions readSaverOptions(const std::vector<std::string>& arguments, const char* saverWindow);
