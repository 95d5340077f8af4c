// The floor for tarnel's frame rate: the same window and display mode, cleared
// and swapped as fast as the idle loop goes, with nothing drawn.
#include <GL/glut.h>

#include "shell/window.h"

namespace {

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

void idle() {
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv) {
    openWindow(argc, argv, "tarnel bare loop");
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutMainLoop();
    return 0;
}
