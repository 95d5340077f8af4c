// The screen savers' loop: the stack rests on the left cone, is solved and
// flown as tarnel flies it after the start key, rests on the right, is reset,
// and again, forever. One tick to a shown frame.
#pragma once

#include <cstdint>

enum SaverPhase : std::int32_t {
    RestingBeforeSolve = 0,  // the stack on the left cone, still
    Solving = 1,             // tarnel's solve, tick for tick
    RestingAfterSolve = 2,   // the finished stack on the right cone, still
};

// The rests' lengths in ticks: about 2 and 5 seconds at 60 frames a second.
constexpr int ticksBeforeSolve = 120;
constexpr int ticksAfterSolve = 300;

extern SaverPhase saverPhase;
extern int ticksInPhase;  // ticks spent in a rest so far

// The distance a flying disc covers per tick at a saver's speed, where 1 is
// tarnel's starting speed.
float flightSpeed(double speed);

// The loop's start, once the pegs exist: the puzzle reset, the flight at the
// given speed (distance per tick), and the first rest begun.
void startSaver(float flightSpeed);

// One tick: a rest counts down, or the solve takes one animation tick; a rest
// that has run its length begins the solve, or resets the puzzle.
void saverTick();
