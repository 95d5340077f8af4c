/*
 * Ticks first, so the redraw it requests shows the new positions.
 */
#include <GL/glut.h>

#include "animation/animation.h"

void idle() {
    animationTick();
    glutPostRedisplay();
}
