#include "solver/solver.h"

#include "puzzle/puzzle.h"

void solverStep() {
    if (!otherMoveNext) {
        const int next = (smallPeg + 1) % 3;
        moveBetween(smallPeg, next);
        smallPeg = next;
        otherMoveNext = true;
        return;
    }
    const int a = (smallPeg + 1) % 3;
    const int b = (smallPeg + 2) % 3;
    const auto& discsA = pegs[a]->discs;
    const auto& discsB = pegs[b]->discs;
    if (discsA.empty()) {
        moveBetween(b, a);
    } else if (discsB.empty()) {
        moveBetween(a, b);
    } else if (discsB.back()->radius > discsA.back()->radius) {
        moveBetween(a, b);
    } else {
        moveBetween(b, a);
    }
    otherMoveNext = false;
}
