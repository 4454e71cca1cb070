#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/random.h"
#include "console/sound_settings.h"
#include "console/waiter.h"

namespace drills {

// Single characters at a high character speed, each answered by its key.
inline constexpr double InstantSpeed = 25.0;
inline constexpr int InstantLength = 100;  // characters a session
// A wrong key, or none within this long of the end of the sound, is a miss.
inline constexpr std::chrono::milliseconds AnswerWindow{3000};
// However slow a character is, it is drawn at most this many times as often as one at the
// learner's median.
inline constexpr double MostInstantWeight = 3.0;

using Milliseconds = std::chrono::duration<double, std::milli>;

// Where the sound queued so far ends, on the clock that the console and the sound share. Sound
// queued while some still plays follows on behind it, and sound queued once the queue has run
// dry starts at once: the tone queue plays it so, to the sample.
class SoundSchedule {
public:
    // Sound of this length queued now; gives where it starts.
    console::TimePoint Queue(console::TimePoint now, console::Clock::duration length);
    console::TimePoint End() const { return m_end; }

private:
    console::TimePoint m_end{};
};

// How long so many of the device's ticks last, at the sound settings it was built with: a tick
// is a dot of their speed, or 1/18.2 s without one.
console::Clock::duration TicksLast(double ticks, const console::SoundSettings& sound);

// From the end of the character's sound to its key. A key pressed while it still sounded was
// as quick as can be: no time at all.
Milliseconds ReactionTime(console::TimePoint soundEnd, console::TimePoint key);

// The median of the times; the mean of the middle two of an even number. Nothing for none.
std::optional<double> Median(std::vector<double> times);

// The times of each character, in milliseconds: those of this session, a miss counting as the
// whole answer window, and the median of an earlier session counting as one time more.
class ReactionTimes {
public:
    void AddEarlier(char character, Milliseconds median);
    void AddRight(char character, Milliseconds time);
    void AddMiss(char character);

    int Sent(char character) const { return Of(character).Sent; }
    int Right(char character) const { return Of(character).Right; }
    int Sent() const;
    int Right() const;
    // This session's, and with the earlier ones for the weights.
    std::optional<Milliseconds> SessionMedian(char character) const;
    std::optional<Milliseconds> SessionMedian() const;
    std::optional<Milliseconds> MedianWithEarlier(char character) const;
    std::optional<Milliseconds> LearnersMedian() const;
    // The characters sent this session, in the order of their codes.
    std::string CharactersSent() const;

private:
    struct Character {
        int Sent = 0;
        int Right = 0;
        std::vector<double> Times;
        std::optional<double> Earlier;
    };
    const Character& Of(char character) const {
        return m_characters[static_cast<unsigned char>(character)];
    }
    Character& Of(char character) { return m_characters[static_cast<unsigned char>(character)]; }

    std::array<Character, 256> m_characters{};
};

// How often each character of the set is drawn, in the set's order: a character whose median
// time is above the learner's median in proportion to it (half as slow again, half as often
// again), up to MostInstantWeight; every other one, and one with no time yet, once.
std::vector<double> InstantWeights(std::string_view set, const ReactionTimes& times);

// Draws the characters by their weights as the times come in; the same seed gives the same
// characters for the same answers.
class CharacterDrawer {
public:
    CharacterDrawer(std::string set, std::uint32_t seed);
    char Draw(const ReactionTimes& times);

private:
    std::string m_set;
    console::Random m_random;
};

struct CharacterTiming {
    char Character = '\0';
    int Sent = 0;
    int Right = 0;
    double MedianMilliseconds = 0;
    friend bool operator==(const CharacterTiming&, const CharacterTiming&) = default;
};

// The characters sent this session, the slowest first; of two as slow, the less accurate.
std::vector<CharacterTiming> SlowestFirst(const ReactionTimes& times);

}  // namespace drills
