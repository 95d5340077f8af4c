// The frame, the one-time set-up and the program's start.
#include <GL/glut.h>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "render/render.h"
#include "shell/keyboard.h"
#include "shell/view.h"
#include "shell/window.h"

namespace {

void init() {
    // The pegs come first, because the reset stacks the discs on them.
    createPegs();
    resetPuzzle();
    setUpDrawingState();
}

void display() {
    drawScene();
    // The scene was drawn in the back buffer; the swap shows it whole.
    glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv) {
    openWindow(argc, argv, "tarnel");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    // Runs after openWindow, which creates the GL context.
    init();
    glutMainLoop();
    return 0;
}
