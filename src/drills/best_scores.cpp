#include "drills/best_scores.h"

#include <algorithm>
#include <charconv>

namespace drills {

namespace {

constexpr std::string_view KindNames[] = {"calls", "words"};

std::optional<RaceKind> KindNamed(std::string_view name) {
    if (name == KindNames[0]) return RaceKind::Calls;
    if (name == KindNames[1]) return RaceKind::Words;
    return std::nullopt;
}

// "2026-12-22T15:52:03" and an offset such as "+0100", as every record of the program has it.
bool ReadsAsDate(std::string_view text) {
    constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:dd";
    constexpr std::string_view Offset = "+dddd";
    if (text.size() != Shape.size() && text.size() != Shape.size() + Offset.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char shape = k < Shape.size() ? Shape[k] : Offset[k - Shape.size()];
        const char character = text[k];
        if (shape == 'd'   ? !(character >= '0' && character <= '9')
            : shape == '+' ? character != '+' && character != '-'
                           : character != shape) {
            return false;
        }
    }
    return true;
}

std::optional<std::pair<RaceKind, BestScore>> ParseLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = line.find(' ', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
    const auto kind = KindNamed(line.substr(0, first));
    const std::string_view number = line.substr(first + 1, second - first - 1);
    const std::string_view date = line.substr(second + 1);
    BestScore score;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), score.Score);
    if (!kind || number.empty() || error != std::errc{} || end != number.data() + number.size() ||
        score.Score < 0 || !ReadsAsDate(date)) {
        return std::nullopt;
    }
    score.Date = date;
    return std::pair{*kind, std::move(score)};
}

}  // namespace

std::optional<std::size_t> BestScores::Enter(RaceKind kind, BestScore score) {
    std::vector<BestScore>& table = Table(kind);
    const auto place =
        std::upper_bound(table.begin(), table.end(), score.Score,
                         [](long long value, const BestScore& kept) { return value > kept.Score; });
    const auto index = static_cast<std::size_t>(place - table.begin());
    if (index >= BestKept) return std::nullopt;
    table.insert(place, std::move(score));
    if (table.size() > BestKept) table.pop_back();
    return index;
}

std::string BestScores::Text() const {
    std::string text(BestScoresHeader);
    text += '\n';
    for (std::size_t kind = 0; kind < m_tables.size(); ++kind) {
        for (const BestScore& score : m_tables[kind]) {
            text.append(KindNames[kind]).append(" ").append(std::to_string(score.Score));
            text.append(" ").append(score.Date).append("\n");
        }
    }
    return text;
}

BestScores BestScores::Parse(std::string_view text) {
    BestScores scores;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const bool header = first && line == BestScoresHeader;
        first = false;
        if (header || line.empty()) continue;
        if (auto parsed = ParseLine(line)) {
            // The file keeps each table best first; Enter puts a hand-edited one in order.
            scores.Enter(parsed->first, std::move(parsed->second));
        } else {
            ++scores.m_unreadableLines;
        }
    }
    return scores;
}

}  // namespace drills
