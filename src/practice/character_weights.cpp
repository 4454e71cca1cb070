#include "practice/character_weights.h"

#include <algorithm>
#include <cassert>

#include "practice/pass_mark.h"

namespace practice {

namespace {
constexpr double PassMark = PassMarkPercent / 100.0;
}  // namespace

std::vector<Weight> CharacterWeights(std::string_view set, char newest, const History& history) {
    const std::vector<CharacterAccuracy> recent = RecentScores(history);
    std::vector<Weight> weights;
    for (const char character : set) {
        double weight = character == newest ? NewestWeight : 1.0;
        const auto found = std::find_if(recent.begin(), recent.end(), [&](const auto& entry) {
            return entry.Character == character;
        });
        if (found != recent.end() && found->Score.Attempts > 0 &&
            !ReachesPassMark(found->Score.Right, found->Score.Attempts)) {
            const double accuracy = found->Score.Right / found->Score.Attempts;
            weight *= (1.0 - accuracy) / (1.0 - PassMark);
        }
        weights.push_back({character, std::min(weight, MostWeight)});
    }
    return weights;
}

WeightedGroups::WeightedGroups(std::vector<Weight> weights, std::uint32_t seed)
    : m_weights(std::move(weights)), m_engine(seed) {
    assert(!m_weights.empty());
    for (const Weight& weight : m_weights) m_total += weight.Value;
}

std::string WeightedGroups::Next(int size) {
    std::string group;
    for (int k = 0; k < size; ++k) {
        // 32 bits of the engine, as a fraction of the total weight: the same on every platform,
        // which the distributions of the standard library do not promise.
        double point = static_cast<double>(m_engine()) / 4294967296.0 * m_total;
        std::size_t index = 0;
        while (index + 1 < m_weights.size() && point >= m_weights[index].Value) {
            point -= m_weights[index].Value;
            ++index;
        }
        group += m_weights[index].Character;
    }
    return group;
}

}  // namespace practice
