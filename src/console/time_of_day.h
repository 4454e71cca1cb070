#pragma once

#include <chrono>

namespace console {

// (hours * 60 + minutes) * 60 + seconds + hundredths / 100, in local time.
float SecondsSinceMidnightAt(std::chrono::system_clock::time_point when);

}  // namespace console
