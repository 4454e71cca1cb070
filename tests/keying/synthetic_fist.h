#pragma once

// Fists of known timing for the decoder's tests and for the benchmark that sets it beside an
// outside decoder: the text keyed with every mark and gap stretched or shrunk at random.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "keying/key_event.h"
#include "morse/code_table.h"

namespace keying::synthetic {

struct FistShape {
    double StartWpm;
    double EndWpm;    // from the word nearest the middle of the text on
    double DashDots;  // the dash, in dots: 3 is the standard weighting
    double Jitter;    // each mark and gap is its length times 1 +- up to this, evenly spread
    double CharacterGapDots = 3;
    double WordGapDots = 7;
};

struct Fist {
    std::string Text;  // words of the code table's characters, one space between
    std::vector<KeyEvent> Events;
    TimePoint End;  // the last key up
};

// Values in [0, 1) from the engine's bits, the same with every standard library.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : m_engine(seed) {}
    double Next() { return static_cast<double>(m_engine()) / 4294967296.0; }
    std::size_t Below(std::size_t count) {
        return static_cast<std::size_t>(Next() * static_cast<double>(count));
    }

private:
    std::mt19937 m_engine;
};

// Random groups of one to seven characters of the whole table, letters and figures.
inline std::string RandomWords(std::size_t characters, std::uint32_t seed) {
    Draw draw(seed);
    std::string text;
    while (text.size() < characters) {
        if (!text.empty()) text += ' ';
        const std::size_t length = 1 + draw.Below(7);
        for (std::size_t index = 0; index < length; ++index) {
            text += morse::MorseCodeTable[draw.Below(morse::MorseCodeTable.size())].Character;
        }
    }
    return text;
}

inline Fist KeyTheText(std::string_view text, const FistShape& shape, std::uint32_t seed,
                       TimePoint start) {
    Draw draw(seed);
    Fist fist{std::string(text), {}, start};
    std::size_t change = text.find(' ', text.size() / 2);
    if (change == std::string_view::npos) change = text.size();
    double time = 0;  // seconds from the start
    const auto stretch = [&](double dots, double wpm) {
        return dots * (1.2 / wpm) * (1 + shape.Jitter * (2 * draw.Next() - 1));
    };
    const auto at = [&](double seconds) {
        return start + std::chrono::nanoseconds(std::llround(seconds * 1e9));
    };
    bool first = true;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const double wpm = index < change ? shape.StartWpm : shape.EndWpm;
        if (text[index] == ' ') continue;
        const bool wordStart = index > 0 && text[index - 1] == ' ';
        if (!first) time += stretch(wordStart ? shape.WordGapDots : shape.CharacterGapDots, wpm);
        first = false;
        const auto pattern = morse::LookUp(text.substr(index, 1));
        for (std::size_t element = 0; element < pattern->size(); ++element) {
            if (element > 0) time += stretch(1, wpm);
            fist.Events.push_back({true, at(time)});
            time += stretch((*pattern)[element] == '-' ? shape.DashDots : 1, wpm);
            fist.Events.push_back({false, at(time)});
        }
    }
    fist.End = at(time);
    return fist;
}

// The table of fists the decoder is held to: 5 to 40 WPM, the dash from 2.5 to 3.5 dots,
// +-20% on every mark and gap, and the speed 30% up or down halfway, wherever that stays
// within 5 to 40 WPM.
struct TableRow {
    FistShape Shape;
    std::uint32_t Seed;
};

inline std::vector<TableRow> FistTable() {
    std::vector<TableRow> rows;
    std::uint32_t seed = 1;
    for (const double wpm : {5.0, 10.0, 15.0, 20.0, 25.0, 30.0, 35.0, 40.0}) {
        for (const double dash : {2.5, 3.0, 3.5}) {
            for (const double change : {1.3, 0.7}) {
                const double end = wpm * change;
                if (end < 5 || end > 40) continue;
                rows.push_back({{wpm, end, dash, 0.2}, seed++});
            }
        }
    }
    return rows;
}

// Edits (a character changed, missed or extra) between what was sent and what was read.
inline std::size_t EditDistance(std::string_view sent, std::string_view read) {
    std::vector<std::size_t> row(read.size() + 1);
    for (std::size_t j = 0; j <= read.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= sent.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= read.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (sent[i - 1] == read[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[read.size()];
}

}  // namespace keying::synthetic
