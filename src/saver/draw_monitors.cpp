#include "saver/draw_monitors.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "saver/monitors.h"
#include "shell/view.h"

namespace {

bool ofOneSize(const Viewport& a, const Viewport& b) {
    return a.width == b.width && a.height == b.height;
}

// The monitor's own clear and picture, within it alone.
void drawIn(const Viewport& view) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.width, view.height);
    reshapeAt(view.x, view.y, view.width, view.height);
    drawScene();
    glDisable(GL_SCISSOR_TEST);
}

// Copies the picture in one viewport to another of its size, pixel for
// pixel, as OpenGL's raster position puts it: through a projection of the
// window's pixels, with nothing but the colours written.
void copyPicture(const Viewport& from, const Viewport& to, int windowWidth, int windowHeight) {
    // A raster position outside the window would copy nothing.
    if (to.x < 0 || to.y < 0) {
        drawIn(to);
        return;
    }
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, windowWidth, 0.0, windowHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glRasterPos2i(to.x, to.y);
    glCopyPixels(from.x, from.y, from.width, from.height, GL_COLOR);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace

void drawOnMonitors(const std::vector<Viewport>& viewports, int windowWidth, int windowHeight) {
    // What no monitor shows, such as the part of the desktop below a
    // smaller monitor beside a larger one, stays black.
    glDisable(GL_SCISSOR_TEST);
    if (!coverWindow(viewports, windowWidth, windowHeight)) {
        glViewport(0, 0, windowWidth, windowHeight);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Mesa's rasteriser rounds some of the smooth colours a level apart in
    // a picture away from the window's top left corner. So each size of
    // monitor is drawn once, in that corner, where its picture is tarnel's
    // to the last pixel, and copied to its monitors: every monitor shows the
    // same tick. The corner's own monitor is drawn last, over the pictures
    // drawn there before it; a size larger than it is drawn in its place.
    const auto corner = std::find_if(viewports.begin(), viewports.end(), [&](const Viewport& view) {
        return view.x == 0 && view.y + view.height == windowHeight;
    });
    const bool hasCorner = corner != viewports.end();
    std::vector<Viewport> done;
    for (const Viewport& view : viewports) {
        if (hasCorner && ofOneSize(view, *corner)) continue;
        const auto drawn = std::find_if(done.begin(), done.end(), [&](const Viewport& other) {
            return ofOneSize(other, view);
        });
        if (drawn != done.end()) {
            copyPicture(*drawn, view, windowWidth, windowHeight);
        } else if (hasCorner && view.width <= corner->width && view.height <= corner->height) {
            const Viewport inTheCorner{0, windowHeight - view.height, view.width, view.height};
            drawIn(inTheCorner);
            copyPicture(inTheCorner, view, windowWidth, windowHeight);
        } else {
            drawIn(view);
        }
        done.push_back(view);
    }
    if (!hasCorner) return;
    drawIn(*corner);
    for (const Viewport& view : viewports) {
        if (ofOneSize(view, *corner) && !(view == *corner)) {
            copyPicture(*corner, view, windowWidth, windowHeight);
        }
    }
}
