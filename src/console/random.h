#pragma once

#include <cstdint>
#include <random>

namespace console {

// Values 0 <= r < 1 with 32 bits of resolution, seeded from the time of day.
class Random {
public:
    void Seed(float secondsSinceMidnight);
    // A seed of the user's, so that a run can be repeated.
    void SeedWith(std::uint32_t seed);
    double Next();

private:
    std::mt19937 m_engine;
};

}  // namespace console
