// The cone and the torus of GLUT's API for a program that has no GLUT of its
// own to draw them: the web page (Emscripten's GLUT leaves them out) and the
// screen savers link these in their place.
#include <GL/glut.h>

#include "render/shapes.h"

extern "C" void glutSolidCone(double base, double height, GLint slices, GLint stacks) {
    drawSolidCone(base, height, slices, stacks);
}

extern "C" void glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings) {
    drawSolidTorus(innerRadius, outerRadius, sides, rings);
}
