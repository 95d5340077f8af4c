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
