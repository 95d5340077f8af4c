#include "shell/window.h"

#include <GL/glut.h>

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
