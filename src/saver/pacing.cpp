/*
 * Starts a frame one period after the last, or now if late.
 */
#include "saver/pacing.h"

#include <algorithm>

FrameClock::time_point nextFrameStart(FrameClock::time_point lastStart,
                                      FrameClock::time_point now) {
    return std::max(lastStart + framePeriod, now);
}
