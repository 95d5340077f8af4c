// What the desktop says about the first window's size. The build compiles
// the source of its platform: desktop_x11.cpp, desktop_windows.cpp or
// desktop_web.cpp.
#pragma once

// The side in device pixels of the first window, after glutInit, for the
// command line as GLUT was given it (GLUT takes out the options it reads).
int firstWindowSide(int argc, const char* const* argv);
