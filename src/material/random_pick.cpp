#include "material/random_pick.h"

#include <algorithm>
#include <cassert>

#include "console/random.h"

namespace material {

std::size_t PickIndex(console::Random& random, std::size_t count) {
    assert(count > 0);
    const auto index = static_cast<std::size_t>(random.Next() * static_cast<double>(count));
    return std::min(index, count - 1);
}

WeightedChoice::WeightedChoice(std::span<const double> weights) {
    double total = 0;
    m_cumulative.reserve(weights.size());
    for (const double weight : weights) {
        assert(weight >= 0);
        total += weight;
        m_cumulative.push_back(total);
    }
    assert(total > 0);
}

double WeightedChoice::Weight(std::size_t index) const {
    return m_cumulative[index] - (index == 0 ? 0.0 : m_cumulative[index - 1]);
}

std::size_t WeightedChoice::IndexAt(double point) const {
    // The first index whose running sum is above the point: a weight of zero is never drawn.
    const auto found = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), point);
    const auto index = static_cast<std::size_t>(found - m_cumulative.begin());
    return std::min(index, m_cumulative.size() - 1);
}

std::size_t WeightedChoice::Pick(console::Random& random) const {
    return IndexAt(random.Next() * m_cumulative.back());
}

std::size_t WeightedChoice::PickOtherThan(console::Random& random, std::size_t excluded) const {
    const double before = excluded == 0 ? 0.0 : m_cumulative[excluded - 1];
    const double left = before + (m_cumulative.back() - m_cumulative[excluded]);
    if (left <= 0) return excluded;
    const double point = random.Next() * left;
    if (point < before) return IndexAt(point);
    // Past the excluded weight, searched only among the indices after it.
    const double target = point - before + m_cumulative[excluded];
    const auto found = std::upper_bound(m_cumulative.begin() + static_cast<long>(excluded) + 1,
                                        m_cumulative.end(), target);
    const auto index = static_cast<std::size_t>(found - m_cumulative.begin());
    return std::min(index, m_cumulative.size() - 1);
}

}  // namespace material
