#include "console/time_of_day.h"

#include <ctime>

namespace console {

float SecondsSinceMidnightAt(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const auto sinceSecond = when - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    return static_cast<float>((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) +
           static_cast<float>(hundredths) / 100.0f;
}

}  // namespace console
