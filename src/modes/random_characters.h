#pragma once

#include <cstdint>
#include <string>

#include "morse/sender.h"

namespace console {
class Random;
}

namespace modes {

void RandomCharacters();

// What the random-characters screen sends, one position at a time: characters drawn at random
// from those given and, in groups, a blank after every five, sent as the pause between groups.
// A blank drawn from the characters is sent as that pause too.
class RandomDraw {
public:
    RandomDraw(std::string characters, bool grouped, console::Random& random);

    morse::Sending Next();
    // Whether the position last drawn was the blank after a group.
    bool AtGroupBreak() const { return m_atGroupBreak; }

private:
    std::string m_characters;
    bool m_grouped;
    console::Random& m_random;
    std::int64_t m_position = 0;
    bool m_atGroupBreak = false;
};

// The positions a count of characters takes: in groups, with the blank after each whole group.
std::int64_t PositionsFor(std::int64_t count, bool grouped);

// The figure shown after a sending, five positions to a word, exact halves going to the even
// neighbour. A sending across midnight counts the day it crossed; no time at all gives 0.
long long WordsPerMinuteFigure(float positions, double start, double end);

}  // namespace modes
