// The puzzle's state: three pegs, six discs, and the moves between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Where a disc is in its flight from one peg to another.
enum FlightState : std::int32_t {
    Lifting = 0,      // rising towards liftHeight
    Lowering = 1,     // descending towards targetY
    MovingLeft = 2,   // crossing towards smaller x
    MovingRight = 3,  // crossing towards larger x
    Resting = 4,      // not moving
};

struct Disc {
    float r, g, b;                    // colour
    float x, y, z;                    // centre of the ring; y is the height
    float targetX, targetY, targetZ;  // where the current flight ends
    float radius;                     // ring radius; also what discs are compared by
    FlightState state;
};

struct Peg {
    float x, y, z;                             // the peg's foot
    std::vector<std::unique_ptr<Disc>> discs;  // bottom disc first; the peg owns them

    // Puts the disc on top of this peg's stack, at the height that stack gives it.
    void addDisc(std::unique_ptr<Disc> disc);
    // Sets the top disc off towards the destination and hands it over to the
    // destination's stack at once; it keeps its position until it is flown.
    void moveTopDisc(Peg& destination);
    // Draws the cone and every disc on it (defined with the rest of the drawing).
    void drawPeg() const;
};

constexpr std::size_t discCount = 6;

// Height at which a disc rests when n discs are already below it.
float restingHeight(std::size_t n);

extern Peg* pegs[3];

// Run state.
extern std::int32_t awaitingStart;  // 1 until the start key; no move begins while it is 1
extern std::int32_t moveFinished;   // 1 while no disc flies
extern float speed;                 // distance a flying disc covers per tick
extern const float liftHeight;      // height at which a disc crosses between pegs

// Solver state.
extern std::int32_t smallPeg;  // peg whose top disc is the smallest one
extern bool otherMoveNext;     // true when the next move leaves the smallest disc alone

void moveBetween(int sourceIndex, int destinationIndex);
void createPegs();
void resetPuzzle();
