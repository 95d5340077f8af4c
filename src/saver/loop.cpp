#include "saver/loop.h"

#include "animation/animation.h"
#include "puzzle/puzzle.h"

SaverPhase saverPhase = RestingBeforeSolve;
int ticksInPhase = 0;

namespace {

void enter(SaverPhase phase) {
    saverPhase = phase;
    ticksInPhase = 0;
}

// The last disc has landed: the whole stack stands on the right cone and
// nothing flies.
bool solved() {
    return pegs[2]->discs.size() == discCount && moveFinished == 1;
}

}  // namespace

float flightSpeed(double speed) {
    // 0.1 rounds to the float nearest 0.1, tarnel's starting speed.
    return static_cast<float>(0.1 * speed);
}

void startSaver(float flightSpeed) {
    resetPuzzle();
    speed = flightSpeed;
    enter(RestingBeforeSolve);
}

void saverTick() {
    switch (saverPhase) {
    case RestingBeforeSolve:
        if (++ticksInPhase == ticksBeforeSolve) {
            // What the start key does in tarnel.
            awaitingStart = 0;
            enter(Solving);
        }
        break;
    case Solving:
        animationTick();
        if (solved()) enter(RestingAfterSolve);
        break;
    case RestingAfterSolve:
        if (++ticksInPhase == ticksAfterSolve) {
            resetPuzzle();
            enter(RestingBeforeSolve);
        }
        break;
    }
}
