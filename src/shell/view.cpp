#include "shell/view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "puzzle/puzzle.h"
#include "shell/camera.h"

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
    reshapeAt(0, 0, width, height);
}

void reshapeAt(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, aspectRatio(width, height), 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawScene() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Peg* peg : pegs) {
        peg->drawPeg();
    }
}
