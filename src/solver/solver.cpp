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
    // A's top disc may go onto B when B is empty or its top disc is larger;
    // otherwise the legal move is B's top disc onto A.
    if (!discsA.empty() && (discsB.empty() || discsB.back()->radius > discsA.back()->radius)) {
        moveBetween(a, b);
    } else {
        moveBetween(b, a);
    }
    otherMoveNext = false;
}
