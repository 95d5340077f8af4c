#include "animation/animation.h"

#include "puzzle/puzzle.h"
#include "solver/solver.h"

namespace {

// One step of the disc's flight. The test comes before the step, so each leg
// ends up to one step past its goal; the landing copies the exact target.
void stepDisc(Disc& disc) {
    switch (disc.state) {
    case Lifting:
        if (disc.y < liftHeight) {
            disc.y = disc.y + speed;
        } else {
            disc.state = disc.x < disc.targetX ? MovingRight : MovingLeft;
        }
        break;
    case MovingRight:
        if (disc.x < disc.targetX) {
            disc.x = disc.x + speed;
        } else {
            disc.state = Lowering;
        }
        break;
    case MovingLeft:
        if (disc.x > disc.targetX) {
            disc.x = disc.x - speed;
        } else {
            disc.state = Lowering;
        }
        break;
    case Lowering:
        if (disc.y > disc.targetY) {
            disc.y = disc.y - speed;
        } else {
            disc.x = disc.targetX;
            disc.y = disc.targetY;
            disc.z = disc.targetZ;
            disc.state = Resting;
            moveFinished = 1;
        }
        break;
    default: break;
    }
}

}  // namespace

void animationTick() {
    if (awaitingStart == 0 && moveFinished == 1 && pegs[2]->discs.size() < discCount) {
        solverStep();
    }
    for (const Peg* peg : pegs) {
        for (const auto& disc : peg->discs) {
            stepDisc(*disc);
        }
    }
}
