#include "keying/fist_score.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "keying/fist_decoder.h"

namespace keying {

namespace {

constexpr double BinDots = 0.25;
constexpr double LongestMarkShown = 6;
constexpr double LongestSpaceShown = 10;
constexpr double SecondsPerDotAtOneWpm = 1.2;

struct Lengths {
    std::vector<double> Dots;  // in the learner's dots at the time
    std::vector<double> Seconds;
};

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values) sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

Proportion Measure(double ideal, const std::vector<double>& dots, double dot) {
    Proportion proportion{ideal};
    proportion.Count = static_cast<int>(dots.size());
    if (dots.empty() || dot <= 0) return proportion;
    const double mean = Mean(dots);
    double squares = 0;
    for (const double value : dots) squares += (value - mean) * (value - mean);
    proportion.Ratio = mean / dot;
    proportion.SpreadPercent = 100 * std::sqrt(squares / static_cast<double>(dots.size())) / mean;
    return proportion;
}

Histogram Bins(double longest, std::vector<double> ideals,
               std::initializer_list<const std::vector<double>*> lengths) {
    Histogram histogram{BinDots, std::vector<int>(static_cast<std::size_t>(longest / BinDots), 0),
                        std::move(ideals)};
    for (const std::vector<double>* kind : lengths) {
        for (const double dots : *kind) {
            const auto bin = static_cast<std::size_t>(std::max(dots, 0.0) / BinDots);
            ++histogram.Counts[std::min(bin, histogram.Counts.size() - 1)];
        }
    }
    return histogram;
}

// The standard length of the text in dots, as PARIS is fifty: each mark and gap of each
// character, three between characters and seven between words.
double StandardDots(const std::vector<DecodedCharacter>& characters) {
    double dots = 0;
    bool started = false;
    bool newWord = false;
    for (const DecodedCharacter& character : characters) {
        if (character.Character == ' ') {
            newWord = started;
            continue;
        }
        if (started) dots += newWord ? 7 : 3;
        for (const char mark : character.Pattern) dots += mark == '-' ? 4 : 2;
        dots -= 1;  // no gap after the last mark
        started = true;
        newWord = false;
    }
    return dots;
}

// Which decoded character (by index, or none) stands for each character of the target: the
// line-up with the fewest edits, a changed character preferred to a miss and an extra, and
// the earlier characters lined up first.
std::vector<std::optional<std::size_t>> LineUp(std::string_view target, std::string_view read) {
    const std::size_t columns = read.size() + 1;
    std::vector<int> cost((target.size() + 1) * columns);
    const auto at = [&](std::size_t i, std::size_t j) -> int& { return cost[i * columns + j]; };
    for (std::size_t i = target.size() + 1; i-- > 0;) {
        for (std::size_t j = read.size() + 1; j-- > 0;) {
            if (i == target.size() || j == read.size()) {
                at(i, j) = static_cast<int>((target.size() - i) + (read.size() - j));
                continue;
            }
            const int change = target[i] == read[j] ? 0 : 1;
            at(i, j) = std::min({at(i + 1, j + 1) + change, at(i + 1, j) + 1, at(i, j + 1) + 1});
        }
    }
    std::vector<std::optional<std::size_t>> standsFor(target.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < target.size() && j < read.size()) {
        if (at(i, j) == at(i + 1, j + 1) + (target[i] == read[j] ? 0 : 1)) {
            standsFor[i++] = j++;
        } else if (at(i, j) == at(i + 1, j) + 1) {
            ++i;
        } else {
            ++j;
        }
    }
    return standsFor;
}

}  // namespace

FistScore ScoreFist(const FistDecoder& decoder, std::string_view target) {
    std::map<ElementKind, Lengths> kinds;
    for (const Element& element : decoder.Elements()) {
        Lengths& lengths = kinds[element.Kind];
        lengths.Dots.push_back(element.Dots());
        lengths.Seconds.push_back(static_cast<double>(element.Length.count()) * 1e-9);
    }
    FistScore score;
    const double dot = Mean(kinds[ElementKind::Dot].Dots);
    score.Dot = Measure(1, kinds[ElementKind::Dot].Dots, dot);
    score.Dash = Measure(3, kinds[ElementKind::Dash].Dots, dot);
    score.ElementGap = Measure(1, kinds[ElementKind::ElementGap].Dots, dot);
    score.CharacterGap = Measure(3, kinds[ElementKind::CharacterGap].Dots, dot);
    score.WordGap = Measure(7, kinds[ElementKind::WordGap].Dots, dot);
    const double dotSeconds = Mean(kinds[ElementKind::Dot].Seconds);
    if (dotSeconds > 0) score.Wpm = SecondsPerDotAtOneWpm / dotSeconds;
    score.Marks = Bins(LongestMarkShown, {1, 3},
                       {&kinds[ElementKind::Dot].Dots, &kinds[ElementKind::Dash].Dots});
    score.Spaces =
        Bins(LongestSpaceShown, {1, 3, 7},
             {&kinds[ElementKind::ElementGap].Dots, &kinds[ElementKind::CharacterGap].Dots,
              &kinds[ElementKind::WordGap].Dots});

    const std::vector<DecodedCharacter>& characters = decoder.Characters();
    double sending = 0;  // from the first key down to the last key up
    for (const Element& element : decoder.Elements())
        sending += static_cast<double>(element.Length.count()) * 1e-9;
    if (sending > 0) score.EffectiveWpm = StandardDots(characters) / 50 / (sending / 60);

    std::string read;
    for (const DecodedCharacter& character : characters) read += character.Character;
    const auto standsFor = LineUp(target, read);
    std::map<std::tuple<char, char, std::string>, int> misSent;
    for (std::size_t index = 0; index < target.size(); ++index) {
        if (target[index] == ' ') continue;
        ++score.Sent;
        const auto& column = standsFor[index];
        if (column && read[*column] == target[index]) {
            ++score.Right;
        } else if (column && read[*column] != ' ') {
            ++misSent[{target[index], read[*column], characters[*column].Pattern}];
        } else {
            ++misSent[{target[index], '\0', ""}];
        }
    }
    for (const auto& [key, count] : misSent) {
        score.MostMisSent.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), count});
    }
    std::stable_sort(score.MostMisSent.begin(), score.MostMisSent.end(),
                     [](const MisSent& a, const MisSent& b) { return a.Count > b.Count; });
    return score;
}

}  // namespace keying
