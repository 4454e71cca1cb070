#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace console {
class Random;
}  // namespace console

namespace material {

// A whole number 0 <= n < count, from the next of the random numbers. count is at least 1.
std::size_t PickIndex(console::Random& random, std::size_t count);

// Draws indices in proportion to their weights, each from one random number: the same numbers
// give the same indices on every platform, which the standard distributions do not promise.
class WeightedChoice {
public:
    // The weights are not negative, and at least one is above zero.
    explicit WeightedChoice(std::span<const double> weights);

    std::size_t Pick(console::Random& random) const;
    // The same, leaving out one index: when it is the only one with weight, it is the answer.
    std::size_t PickOtherThan(console::Random& random, std::size_t excluded) const;

    std::size_t Size() const { return m_cumulative.size(); }
    double Weight(std::size_t index) const;

private:
    std::size_t IndexAt(double point) const;

    std::vector<double> m_cumulative;  // the sum of the weights up to and including each
};

}  // namespace material
