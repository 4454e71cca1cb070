#pragma once

#include <chrono>
#include <ratio>

namespace console {

// The unit of every tone and silence: 1/18.2 s. Durations are reals and fractions count.
using ClockTick = std::chrono::duration<float, std::ratio<5, 91>>;

}  // namespace console
