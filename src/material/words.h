#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "material/random_pick.h"

namespace console {
class Random;
}  // namespace console

namespace material {

// The weight of a word of the list: the square root of its count, so that the commonest words
// come most often and a lesson's rarer ones still come: THE is drawn 22 times as often as
// SEARCH, a thousand places down the list, where its count alone would make it 479 times.
double WordWeight(std::uint32_t count);

// Words of the built-in list, English and the air's, drawn for a lesson.
class WordDrawer {
public:
    // The words made only of the characters (upper case, as a lesson or a chosen set gives
    // them). Raises SetupError, before any screen, when none can be made of them.
    explicit WordDrawer(std::string_view characters);

    // A word by its weight, and never the one drawn just before while there is another.
    std::string_view Draw(console::Random& random);

    std::size_t Size() const { return m_words.size(); }

private:
    struct Eligible {
        std::vector<std::string_view> Words;
        std::vector<double> Weights;
    };
    static Eligible EligibleWords(std::string_view characters);
    explicit WordDrawer(Eligible eligible);

    std::vector<std::string_view> m_words;
    WeightedChoice m_choice;
    std::optional<std::size_t> m_last;
};

}  // namespace material
