#include "shell/window.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/desktop.h"

void openWindow(int& argc, char** argv, const char* title) {
    // GLUT takes the options it reads (-display among them) out of the
    // command line; the desktop is asked about the display they name.
    const std::vector<char*> commandLine(argv, argv + argc);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    const int side = firstWindowSide(static_cast<int>(commandLine.size()), commandLine.data());
    glutInitWindowSize(side, side);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(title);
}

int scaledWindowSide(double scale, int screenWidth, int screenHeight) {
    // NaN fails the comparison too, and is no scaling.
    const double given = scale > 0.0 ? scale * logicalWindowSide : logicalWindowSide;
    // Limited before it is rounded, so that a huge scale stays in range.
    const double limited =
        std::min(given, static_cast<double>(std::min(screenWidth, screenHeight)));
    return std::max(1, static_cast<int>(std::lround(limited)));
}

double aspectRatio(int width, int height) {
    // A window folded to no height is treated as one pixel high, so the
    // projection stays finite.
    return static_cast<double>(width) / (height > 0 ? height : 1);
}

void reshape(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, aspectRatio(width, height), 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
