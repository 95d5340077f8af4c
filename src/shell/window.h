// The one window, shared with the programs that measure tarnel against
// references drawn in the same window.
#pragma once

#include "shell/view.h"

// Initialises GLUT with the command line and opens a square double-buffered
// RGB window with a depth buffer at the screen's top left: 512 x 512 logical
// pixels, as many device pixels as the desktop's scale makes them.
void openWindow(int& argc, char** argv, const char* title);
