// The cone and the torus of GLUT's API, which Emscripten's GLUT leaves out;
// the web build links these in their place.
#include <GL/glut.h>

#include "shapes.h"

extern "C" void glutSolidCone(double base, double height, GLint slices, GLint stacks) {
    drawSolidCone(base, height, slices, stacks);
}

extern "C" void glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings) {
    drawSolidTorus(innerRadius, outerRadius, sides, rings);
}
