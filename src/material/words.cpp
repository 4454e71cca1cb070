#include "material/words.h"

#include <cmath>
#include <string>

#include "console/printable.h"
#include "console/setup_error.h"
#include "material/word_list.h"

namespace material {

namespace {

bool MadeOf(std::string_view word, std::string_view characters) {
    return word.find_first_not_of(characters) == std::string_view::npos;
}

}  // namespace

double WordWeight(std::uint32_t count) { return std::sqrt(static_cast<double>(count)); }

WordDrawer::Eligible WordDrawer::EligibleWords(std::string_view characters) {
    Eligible eligible;
    for (const auto list : {EnglishWords(), AirWords()}) {
        for (const WordCount& entry : list) {
            if (!MadeOf(entry.Word, characters)) continue;
            eligible.Words.push_back(entry.Word);
            eligible.Weights.push_back(WordWeight(entry.Count));
        }
    }
    if (eligible.Words.empty()) {
        throw console::SetupError{"vekmc1: no word of the list can be made of " +
                                  console::Printable(characters) +
                                  " alone; a later lesson, or a larger set, has some"};
    }
    return eligible;
}

WordDrawer::WordDrawer(std::string_view characters) : WordDrawer(EligibleWords(characters)) {}

WordDrawer::WordDrawer(Eligible eligible)
    : m_words(std::move(eligible.Words)), m_choice(eligible.Weights) {}

std::string_view WordDrawer::Draw(console::Random& random) {
    const std::size_t index =
        m_last ? m_choice.PickOtherThan(random, *m_last) : m_choice.Pick(random);
    m_last = index;
    return m_words[index];
}

}  // namespace material
