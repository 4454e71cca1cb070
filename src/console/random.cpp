#include "console/random.h"

#include <cmath>

namespace console {

void Random::Seed(float secondsSinceMidnight) {
    m_engine.seed(static_cast<std::uint32_t>(std::lround(secondsSinceMidnight * 100.0)));
}

void Random::SeedWith(std::uint32_t seed) { m_engine.seed(seed); }

double Random::Next() { return static_cast<double>(m_engine()) / 4294967296.0; }

}  // namespace console
