#pragma once

#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace practice {

// How one column of an answer lines up with the group that was sent.
enum class Mark {
    Right,     // the sent character, copied
    Confused,  // the sent character, taken for another
    Missed,    // the sent character, not copied at all
    Extra,     // a typed character that stands for nothing sent
};

struct Column {
    char Sent;   // '\0' for an extra character
    char Typed;  // '\0' for a missed one
    Mark How;
};

// Lines the answer up with the group by the fewest edits, so that a missed or an extra
// character costs one column and not every column after it. Where two line-ups cost the same,
// the one with the most characters right is taken (a swapped pair is one right, one missed and
// one extra, not two confusions), then the one that lines the earlier characters up first (in
// a short answer, the characters missed are the last ones).
std::vector<Column> Align(std::string_view sent, std::string_view typed);

struct CharacterScore {
    int Sent = 0;
    int Right = 0;
    int Missed = 0;  // what is neither right nor missed was taken for another character
    friend bool operator==(const CharacterScore&, const CharacterScore&) = default;
};

// What a session's answers add up to.
struct Tally {
    std::map<char, CharacterScore> Characters;
    std::map<std::pair<char, char>, int> Confusions;  // (sent, typed): how often
    int Extra = 0;

    void Add(const std::vector<Column>& columns);
    int Sent() const;
    int Right() const;
    friend bool operator==(const Tally&, const Tally&) = default;
};

struct Confusion {
    char Sent;
    char Typed;
    int Count;
};

// The most frequent first; ties in the order of the sent characters, then of the typed ones.
std::vector<Confusion> MostFrequent(const std::map<std::pair<char, char>, int>& confusions,
                                    std::size_t most);

// Whole percent, rounded down, so that 89.9% never shows as a pass mark.
int Percent(int right, int sent);

}  // namespace practice
