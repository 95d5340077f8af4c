// The one window and its projection, shared with the programs that measure
// tarnel against references drawn in the same window.
#pragma once

// Initialises GLUT with the command line and opens a 512 x 512 double-buffered
// RGB window with a depth buffer at the screen's top left.
void openWindow(int& argc, char** argv, const char* title);

// The projection's aspect ratio for a window of that size in pixels: the width
// over the height, with a height of 0 taken as 1.
double aspectRatio(int width, int height);

// The reshape callback: the viewport over the whole window and a 60° perspective.
void reshape(int width, int height);
