// The pace of the frames: at most 60 a second, each shown frame one tick.
#pragma once

#include <chrono>

using FrameClock = std::chrono::steady_clock;

constexpr FrameClock::duration framePeriod =
    std::chrono::duration_cast<FrameClock::duration>(std::chrono::duration<double>(1.0 / 60));

// When the frame after one that began at lastStart may begin: a frame period
// later, or now if that has passed. A late frame is not made up for by
// frames closer together.
FrameClock::time_point nextFrameStart(FrameClock::time_point lastStart, FrameClock::time_point now);

// What the pace keeps from one frame to the next: whether a frame has
// ticked yet, when the next tick is due, and the soonest that a frame may
// tick, whatever is due.
struct TickPace {
    bool ticked = false;
    FrameClock::time_point due;
    FrameClock::time_point soonest;
};

// Where the display shows frames at a pace of its own, which may be faster
// than 60 a second (120 and 144 Hz among them): whether the frame shown at
// `shown` ticks, which moves the pace on when it does. A frame ticks once
// the tick is due, or a little before, as the times of frames waver; the
// next tick falls due a frame period after this one was due, so that a
// faster display ticks on 60 of its frames a second, as evenly as they come.
// A frame that comes late within a period keeps that schedule: on a display
// a little faster than 60 Hz, or one whose times are whole milliseconds, the
// frame after one too early to tick comes so, and the ticks stay 60 a second.
// A late frame is not made up for: no frame ticks sooner than three fifths of
// a period after the last tick, more than a frame of 120 Hz and less than the
// shortest wavering frame of 60 Hz; after a frame a whole period late (the
// first among them), the next tick falls due a period after it.
bool frameTicks(FrameClock::time_point shown, TickPace& pace);
