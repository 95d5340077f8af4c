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

}  // namespace

bool frameTicks(FrameClock::time_point shown, FrameClock::time_point& due) {
    if (shown < due - earlyAllowance) return false;
    if (shown > due + framePeriod) {
        // A whole period late, or the first frame: the ticks start afresh.
        due = shown + framePeriod;
    } else {
        due = std::max(due + framePeriod, shown + framePeriod - earlyAllowance);
    }
    return true;
}
