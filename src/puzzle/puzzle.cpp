/*
 * Holds the puzzle's state in globals and changes it by whole moves. createPegs has to run before
 * resetPuzzle, which stacks the discs on the first peg. A move changes the stacks at once and
 * leaves the disc a target and a flight state; the animation tick then flies it there and sets
 * moveFinished back to 1.
 */
#include "puzzle/puzzle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

Peg* pegs[3];

std::int32_t awaitingStart = 1;
std::int32_t moveFinished = 1;
float speed = 0.1f;
const float liftHeight = 20.0f;

std::int32_t smallPeg = 0;
bool otherMoveNext = false;

float restingHeight(std::size_t n) {
    return static_cast<float>(2.0 * static_cast<double>(n) + 2.0);
}

void Peg::addDisc(std::unique_ptr<Disc> disc) {
    disc->x = x;
    disc->z = z;
    disc->y = restingHeight(discs.size());
    discs.push_back(std::move(disc));
}

void Peg::moveTopDisc(Peg& destination) {
    // The source must not be empty. The reference stays valid through the push and pop below, as
    // only the disc's owner changes.
    Disc& disc = *discs.back();
    disc.targetX = destination.x;
    // Taken before the push, so the disc does not count itself: onto two discs it lands at 2 * 2 +
    // 2 = 6.
    disc.targetY = restingHeight(destination.discs.size());
    disc.targetZ = destination.z;
    disc.state = Lifting;
    moveFinished = 0;
    destination.discs.push_back(std::move(discs.back()));
    discs.pop_back();
}

void moveBetween(int sourceIndex, int destinationIndex) {
    pegs[sourceIndex]->moveTopDisc(*pegs[destinationIndex]);
}

void createPegs() {
    pegs[0] = new Peg{-10.0f, 0.0f, 0.0f, {}};
    pegs[1] = new Peg{0.0f, 0.0f, 0.0f, {}};
    pegs[2] = new Peg{10.0f, 0.0f, 0.0f, {}};
}

namespace {

struct StartingDisc {
    float r, g, b, radius;
};

// Bottom to top: magenta, blue, green, yellow, orange, red.
constexpr StartingDisc startingDiscs[discCount] = {
    {1.0f, 0.0f, 1.0f, 3.0f},   {0.0f, 0.0f, 1.0f, 2.625f}, {0.0f, 1.0f, 0.0f, 2.25f},
    {1.0f, 1.0f, 0.0f, 1.875f}, {1.0f, 0.5f, 0.0f, 1.5f},   {1.0f, 0.0f, 0.0f, 1.125f},
};

}  // namespace

// Leaves speed as it was.
void resetPuzzle() {
    awaitingStart = 1;
    moveFinished = 1;
    otherMoveNext = false;
    smallPeg = 0;
    for (Peg* peg : pegs) {
        // Swapping with an empty stack destroys the discs and releases the storage.
        std::vector<std::unique_ptr<Disc>>().swap(peg->discs);
        // Room for every disc now, so that no move has to grow a stack mid-solve.
        peg->discs.reserve(discCount);
    }
    // Array order is stacking order: addDisc sees the stack grow, giving heights 2, 4, up to 12.
    for (const StartingDisc& s : startingDiscs) {
        auto disc = std::make_unique<Disc>();
        disc->r = s.r;
        disc->g = s.g;
        disc->b = s.b;
        disc->radius = s.radius;
        disc->state = Resting;
        pegs[0]->addDisc(std::move(disc));
    }
}
