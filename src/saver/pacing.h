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

// Where the display shows frames at a pace of its own, which may be faster
// than 60 a second (120 and 144 Hz among them): whether the frame shown at
// `shown` ticks, given when the next tick is due, which it moves on when the
// frame ticks. A frame ticks once the tick is due, or a little before, as
// the times of frames waver; the next tick falls due a frame period after
// this one was due, so that a faster display ticks on 60 of its frames a
// second, as evenly as they come. A late frame is not made up for: the next
// tick falls due no sooner than a frame period, less that little, after it,
// and after a frame a whole period late (the first among them), a period
// after it.
bool frameTicks(FrameClock::time_point shown, FrameClock::time_point& due);
