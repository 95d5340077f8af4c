// tarnel's scene at its starting position, from the same camera and under the
// same light, with each peg's drawing (cone, discs, their colours and moves)
// recorded once into a display list and replayed every frame: what drawing the
// scene costs the renderer once GLUT no longer rebuilds the shapes each frame.
#include <GL/glut.h>

#include "animation/animation.h"
#include "puzzle/puzzle.h"
#include "render/render.h"
#include "shell/camera.h"
#include "shell/view.h"
#include "shell/window.h"

namespace {

GLuint firstPegList;  // three lists, one per peg, in the order of pegs

void compilePegLists() {
    firstPegList = glGenLists(3);
    for (GLuint i = 0; i < 3; ++i) {
        glNewList(firstPegList + i, GL_COMPILE);
        pegs[i]->drawPeg();
        glEndList();
    }
}

void display() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (GLuint i = 0; i < 3; ++i) glCallList(firstPegList + i);
    glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv) {
    openWindow(argc, argv, "tarnel display lists");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    // tarnel's own idle: the tick (nothing moves before the start key) and a redraw.
    glutIdleFunc(idle);
    createPegs();
    resetPuzzle();
    setUpDrawingState();
    compilePegLists();
    glutMainLoop();
    return 0;
}
