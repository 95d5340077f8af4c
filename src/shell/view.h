// The view of the scene that every program of tarnel's shows, in a window of
// GLUT's or of its own: its size, its projection and its frame.
#pragma once

// The first window's width and height in the desktop's logical pixels.
constexpr int logicalWindowSide = 512;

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
// The same view in a part of the window, from its bottom left, as the
// savers draw one picture on each monitor: as a window of that size shows it.
void reshapeAt(int x, int y, int width, int height);

// One frame, short of the swap: the view from the camera, the buffers
// cleared, and every peg drawn with its discs.
void drawScene();
