// The frame, the one-time set-up and the program's start.
#include <GL/glut.h>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "render/render.h"
#include "shell/camera.h"
#include "shell/keyboard.h"
#include "shell/window.h"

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

}  // namespace

int main(int argc, char** argv) {
    openWindow(argc, argv, "tarnel");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    init();
    glutMainLoop();
    return 0;
}
