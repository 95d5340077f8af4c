// The web page's saver mode: the savers' loop in the page's frames, one tick
// on each frame that the pace lets tick, drawn only then.
#include <GL/glut.h>
#include <emscripten/emscripten.h>

#include <chrono>
#include <string>

#include "saver/loop.h"
#include "saver/pacing.h"
#include "saver/speed.h"

// The time of the frame being shown, in milliseconds, as the browser gives
// it to the frame (the page's GLUT, web/library_tarnel.js).
extern "C" double tarnelFrameTime();

namespace {

TickPace pace{};
std::string refusal;

void idle() {
    const std::chrono::duration<double, std::milli> shown(tarnelFrameTime());
    if (!frameTicks(FrameClock::time_point(std::chrono::duration_cast<FrameClock::duration>(shown)),
                    pace)) {
        return;
    }
    saverTick();
    glutPostRedisplay();
}

}  // namespace

// Starts the loop at the speed that the page's address gives as text, or at
// 1 with none (null); the pegs exist already, and so does the idle tick it
// replaces. Empty, or the one line that refuses the speed, which is then not
// started: nothing ticks or draws behind the message.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnelStartSaver(const char* speedText) {
    const std::string text = speedText != nullptr ? speedText : "1";
    const SaverSpeed speed = readSpeed(text);
    if (speed.reading != SpeedReading::InRange) {
        glutIdleFunc(nullptr);
        refusal = "tarnel's screen saver: the speed '" + text + "' is not a number from 0.5 to 20.";
        return refusal.c_str();
    }
    startSaver(flightSpeed(speed.value));
    glutIdleFunc(idle);
    return "";
}
