#pragma once

#include <cstdint>
#include <random>

namespace console {

// Values 0 <= r < 1 with 32 bits of resolution, seeded from the time of day.
class Random {
public:
    void Seed(float secondsSinceMidnight);
    double Next();

private:
    std::mt19937 m_engine;
};

}  // namespace console
