#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "practice/progress.h"

namespace practice {

struct Weight {
    char Character;
    double Value;  // how often it is drawn, against 1 for a plain character
};

// The lesson's newest character twice as often; a character whose recent accuracy is below
// the pass mark more often by its errors against those the pass mark allows (at 80%, 20% wrong
// against 10%: twice as often), so that all at 70% or below are drawn alike; none ever more
// than three times as often as a plain character. Newest is '\0' for a chosen set.
inline constexpr double NewestWeight = 2.0;
inline constexpr double MostWeight = 3.0;
std::vector<Weight> CharacterWeights(std::string_view set, char newest, const History& history);

// Groups drawn at random by the weights; the same seed gives the same groups.
class WeightedGroups {
public:
    WeightedGroups(std::vector<Weight> weights, std::uint32_t seed);
    std::string Next(int size);

private:
    std::vector<Weight> m_weights;
    double m_total = 0;
    std::mt19937 m_engine;
};

}  // namespace practice
