#include "saver/draw_monitors.h"

#include <GL/gl.h>

#include "shell/view.h"

void drawOnMonitors(const std::vector<Viewport>& viewports, int windowWidth, int windowHeight) {
    // What no monitor shows, such as the part of the desktop below a
    // smaller monitor beside a larger one, stays black.
    glDisable(GL_SCISSOR_TEST);
    if (!coverWindow(viewports, windowWidth, windowHeight)) {
        glViewport(0, 0, windowWidth, windowHeight);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Each monitor's clear, within its picture alone.
    glEnable(GL_SCISSOR_TEST);
    for (const Viewport& view : viewports) {
        glScissor(view.x, view.y, view.width, view.height);
        reshapeAt(view.x, view.y, view.width, view.height);
        drawScene();
    }
    glDisable(GL_SCISSOR_TEST);
}
