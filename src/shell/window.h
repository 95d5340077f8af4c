// The one window and its projection, shared with the programs that measure
// tarnel against references drawn in the same window.
#pragma once

// The first window's width and height in the desktop's logical pixels.
constexpr int logicalWindowSide = 512;

// Initialises GLUT with the command line and opens a square double-buffered
// RGB window with a depth buffer at the screen's top left: 512 x 512 logical
// pixels, as many device pixels as the desktop's scale makes them.
void openWindow(int& argc, char** argv, const char* title);

// The first window's side in device pixels on a desktop of the given scale
// (device pixels per logical pixel) and screen: 512 times the scale, rounded,
// no larger than the screen's shorter side and at least one pixel. A scale
// that is not a positive number means no scaling.
int scaledWindowSide(double scale, int screenWidth, int screenHeight);

// The projection's aspect ratio for a window of that size in pixels: the width
// over the height, with a height of 0 taken as 1.
double aspectRatio(int width, int height);

// The reshape callback: the viewport over the whole window and a 60° perspective.
void reshape(int width, int height);
