// One frame of the savers' loop on every monitor at once.
#pragma once

#include <vector>

#include "saver/monitors.h"

// One frame, short of the swap, in a window of that size: black where no
// viewport lies, and in each viewport tarnel's picture at the viewport's
// size, as in a window of its own of that size.
void drawOnMonitors(const std::vector<Viewport>& viewports, int windowWidth, int windowHeight);
