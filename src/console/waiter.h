#pragma once

#include <chrono>

namespace console {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

enum class WaitReason { Key, Tone };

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
