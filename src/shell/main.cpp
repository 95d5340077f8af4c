// The window, its two drawing callbacks, and the program's start.
#include <GL/glut.h>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "render/render.h"
#include "shell/camera.h"
#include "shell/keyboard.h"

namespace {

void init() {
    createPegs();
    resetPuzzle();
    setUpDrawingState();
}

void display() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Peg* peg : pegs) {
        peg->drawPeg();
    }
    glutSwapBuffers();
}

void reshape(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A window folded to no height is treated as one pixel high, so the
    // projection stays finite.
    const double aspect = static_cast<double>(width) / (height > 0 ? height : 1);
    gluPerspective(60.0, aspect, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("tarnel");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    init();
    glutMainLoop();
    return 0;
}
