#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drills {

// A race of calls and a race of words are not the same race: each has a table of its own.
enum class RaceKind { Calls, Words };

struct BestScore {
    long long Score = 0;
    std::string Date;  // when the race was run, "2026-12-22T15:52:03+0100"
    friend bool operator==(const BestScore&, const BestScore&) = default;
};

// The first line of the file of best scores, with the version of the lines below it.
inline constexpr std::string_view BestScoresHeader = "vekmc1 race scores 1";
inline constexpr std::size_t BestKept = 10;

// The ten best whole races of each kind, best first; of two equal scores the earlier ranks
// higher, so that a new best must beat the old one.
class BestScores {
public:
    const std::vector<BestScore>& Of(RaceKind kind) const { return Table(kind); }
    // The place the score takes among the best, from 0; nothing when it is not among them.
    std::optional<std::size_t> Enter(RaceKind kind, BestScore score);
    int UnreadableLines() const { return m_unreadableLines; }

    // The file's text: the header, then "calls SCORE DATE" or "words SCORE DATE", a line each.
    std::string Text() const;
    // Every line but the header is read on its own; one that cannot be read is counted and
    // left out, and so is a score beyond the ten best of its kind.
    static BestScores Parse(std::string_view text);

private:
    std::vector<BestScore>& Table(RaceKind kind) { return m_tables[static_cast<int>(kind)]; }
    const std::vector<BestScore>& Table(RaceKind kind) const {
        return m_tables[static_cast<int>(kind)];
    }

    std::array<std::vector<BestScore>, 2> m_tables;
    int m_unreadableLines = 0;
};

}  // namespace drills
