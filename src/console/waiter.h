#pragma once

#include <chrono>

namespace console {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// Key: for a key. Tone: for room in the tone queue. Rest: a pause of the program's own, in work
// that finds nothing to do for long, so that it leaves the processor free.
enum class WaitReason { Key, Tone, Rest };

// The one way the program waits: whatever must happen while it waits (the screen shown, a
// signal noticed, keys taken in) happens here. May not return: acts on a terminating signal.
class Waiter {
public:
    virtual TimePoint Now() = 0;
    virtual void WaitUntil(TimePoint deadline, WaitReason reason) = 0;

protected:
    ~Waiter() = default;
};

}  // namespace console
