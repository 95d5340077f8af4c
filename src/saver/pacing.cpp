#include "saver/pacing.h"

#include <algorithm>

FrameClock::time_point nextFrameStart(FrameClock::time_point lastStart,
                                      FrameClock::time_point now) {
    return std::max(lastStart + framePeriod, now);
}

namespace {

// How early a frame may come and still tick: its time wavers. Under a
// quarter of a period, so that at 120 Hz the frame after a tick never ticks.
constexpr FrameClock::duration earlyAllowance = framePeriod / 5;
// The least time between two ticks: three fifths of a period, 10 ms.
constexpr FrameClock::duration leastApart = framePeriod - 2 * earlyAllowance;

}  // namespace

bool frameTicks(FrameClock::time_point shown, TickPace& pace) {
    if (pace.ticked && (shown < pace.due - earlyAllowance || shown < pace.soonest)) return false;
    if (!pace.ticked || shown > pace.due + framePeriod) {
        // A whole period late, or the first frame: the ticks start afresh.
        pace.due = shown + framePeriod;
    } else {
        pace.due += framePeriod;
    }
    pace.soonest = shown + leastApart;
    pace.ticked = true;
    return true;
}
