/*
 * Turns key bytes into changes of the shared speed, eye and run state; the GLUT callback then
 * requests a redraw, even after an unbound key.
 */
#include "shell/keyboard.h"

#include <GL/glut.h>

#include "puzzle/puzzle.h"
#include "shell/camera.h"

namespace {

// The speed step is a double: the speed is widened, changed and rounded back.
constexpr double speedStep = 0.05;

}  // namespace

void handleKey(unsigned char key) {
    switch (key) {
    case 'x': eyeX += 1.0; break;
    case 'X': eyeX -= 1.0; break;
    case 'y': eyeY += 1.0; break;
    case 'Y': eyeY -= 1.0; break;
    case 'z': eyeZ += 1.0; break;
    case 'Z': eyeZ -= 1.0; break;
    case 'j': speed = static_cast<float>(static_cast<double>(speed) + speedStep); break;
    case 'k':
        // Below one step k does nothing, so the speed cannot turn negative: 0.12 drops to about
        // 0.07, 0.03 stays.
        if (static_cast<double>(speed) >= speedStep) {
            speed = static_cast<float>(static_cast<double>(speed) - speedStep);
        }
        break;
    case 'r': resetPuzzle(); break;
    case 's':
        // Pressing s again during a solve changes nothing.
        if (awaitingStart == 1) {
            awaitingStart = 0;
        }
        break;
    default: break;
    }
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
    handleKey(key);
    glutPostRedisplay();
}
