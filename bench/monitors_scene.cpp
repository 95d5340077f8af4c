// The savers' frame on a desk of monitors of 640 × 480 side by side, one or
// two (the argument), in one window over them, a tick a frame as fast as the
// idle loop goes: what each more monitor costs. The savers' own drawing and
// shapes, in a GLUT window, which they do not have, so that nothing waits
// between the frames.
#include <GL/glut.h>

#include <cstdlib>
#include <vector>

#include "puzzle/puzzle.h"
#include "render/render.h"
#include "saver/draw_monitors.h"
#include "saver/loop.h"
#include "saver/monitors.h"

namespace {

constexpr int monitorWidth = 640;
constexpr int monitorHeight = 480;
int monitorCount = 1;
std::vector<Viewport> pictures;

void display() {
    saverTick();
    drawOnMonitors(pictures, monitorCount * monitorWidth, monitorHeight);
    glutSwapBuffers();
}

void idle() {
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    monitorCount = argc > 1 && std::atoi(argv[1]) == 2 ? 2 : 1;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(monitorCount * monitorWidth, monitorHeight);
    glutCreateWindow("tarnel monitors");
    std::vector<ScreenRect> monitors;
    monitors.reserve(monitorCount);
    for (int i = 0; i < monitorCount; ++i) {
        monitors.push_back({i * monitorWidth, 0, monitorWidth, monitorHeight});
    }
    pictures = monitorViewports(monitors, {0, 0, monitorCount * monitorWidth, monitorHeight});
    createPegs();
    setUpDrawingState();
    startSaver(flightSpeed(1.0));
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutMainLoop();
    return 0;
}
