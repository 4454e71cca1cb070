#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "material/random_pick.h"

namespace console {
class Random;
}  // namespace console

namespace material {

// How a call is written: K1ABC, K1ABC/P, K1ABC/M, K1ABC/QRP, or EA8/K1ABC from abroad.
enum class CallForm { Plain, Portable, Mobile, LowPower, Abroad };

// The share of each form, in the order above: about one call in eight carries a slash, more often
// than on the air, so that each shape comes up in a session.
inline constexpr std::array<double, 5> CallFormShares = {0.88, 0.04, 0.02, 0.02, 0.04};

// Suffixes of one, two and three letters in these proportions, roughly as in the file the
// prefixes' counts come from.
inline constexpr std::array<double, 3> SuffixLengthShares = {0.10, 0.35, 0.55};

inline constexpr std::string_view AllCallCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";

// The letters that end a call: one to three, in the proportions above.
std::string SuffixOfCall(console::Random& random);

// Calls that look real: a prefix of the ITU's shape in the proportions that real prefixes are
// heard, a figure and one to three letters, some in the portable forms.
class CallsignDrawer {
public:
    // Calls made only of the characters. Raises SetupError, before any screen, when none can
    // be: a call takes a figure, the letters of a prefix and a letter. A form whose characters
    // are missing (the slash, or Q, R and P for /QRP) is left out.
    explicit CallsignDrawer(std::string_view characters = AllCallCharacters);

    std::string Draw(console::Random& random) const;

    // How many prefixes the calls are drawn from.
    std::size_t PrefixCount() const { return m_prefixes.size(); }

private:
    struct Choices {
        std::vector<std::string> Prefixes;
        std::vector<double> PrefixWeights;
        std::vector<CallForm> Forms;
        std::vector<double> FormWeights;
        std::string Figures;
        std::string Letters;
    };
    static Choices ChoicesFor(std::string_view characters);
    explicit CallsignDrawer(Choices choices);

    std::string HomeCall(std::size_t prefix, console::Random& random) const;

    std::vector<std::string> m_prefixes;
    WeightedChoice m_prefixChoice;
    std::vector<CallForm> m_forms;
    WeightedChoice m_formChoice;
    std::string m_figures;
    std::string m_letters;
};

}  // namespace material
