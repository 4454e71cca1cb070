#include "keying/keyer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace keying {
namespace {

using std::chrono::nanoseconds;

constexpr double Wpm = 20;
const nanoseconds Dot = nanoseconds(60'000'000);
const TimePoint Origin = TimePoint{} + std::chrono::seconds(100);

TimePoint Dots(double dots) {
    return Origin + nanoseconds(std::llround(dots * static_cast<double>(Dot.count())));
}

struct Move {
    KeyInput Input;
    bool Down;
    double AtDots;
};

// The keyer's output as a strip of one character a dot: '=' key down, '_' key up, from the
// origin to the last key up; "!" marks an event off the dot grid.
std::string Strip(const std::vector<KeyEvent>& events) {
    std::string strip;
    bool down = false;
    std::int64_t dot = 0;
    for (const KeyEvent& event : events) {
        const auto offset = event.At - Origin;
        if (offset % Dot != nanoseconds(0)) return strip + "!";
        for (; dot < offset / Dot; ++dot) strip += down ? '=' : '_';
        down = event.Down;
    }
    return strip;
}

// Runs the moves through a keyer the way the sending screen will: at each change, and in
// between whenever the keyer says its output is due.
std::vector<KeyEvent> KeyerOutput(KeyerMode mode, const std::vector<Move>& moves) {
    Keyer keyer(mode, Wpm);
    std::vector<KeyEvent> events;
    const auto collect = [&](TimePoint now) {
        for (const KeyEvent& event : keyer.Advance(now)) events.push_back(event);
    };
    for (const Move& move : moves) {
        const TimePoint at = Dots(move.AtDots);
        for (auto next = keyer.NextChange(); next && *next < at; next = keyer.NextChange()) {
            collect(*next);
        }
        keyer.Take({move.Input, move.Down, at});
        collect(at);
    }
    for (auto next = keyer.NextChange(); next; next = keyer.NextChange()) collect(*next);
    return events;
}

constexpr KeyInput Dit = KeyInput::Dit;
constexpr KeyInput Dah = KeyInput::Dah;

struct Squeeze {
    std::string Name;
    std::vector<Move> Moves;
    std::string ModeA;
    std::string ModeB;
};

TEST(Keyer, SqueezesInModeAAndModeB) {
    const Squeeze cases[] = {
        {"a dit tapped shorter than a dot is a whole dit",
         {{Dit, true, 0}, {Dit, false, 0.2}},
         "=",
         "="},
        {"a dit paddle held repeats dits", {{Dit, true, 0}, {Dit, false, 4.5}}, "=_=_=", "=_=_="},
        {"a dah paddle held repeats dahs", {{Dah, true, 0}, {Dah, false, 5}}, "===_===", "===_==="},
        {"a squeeze alternates, dit first",
         {{Dit, true, 0}, {Dah, true, 0.5}, {Dit, false, 9.5}, {Dah, false, 9.5}},
         "=_===_=_===",
         "=_===_=_===_="},
        {"squeeze released during a dah",
         {{Dit, true, 0}, {Dah, true, 0.5}, {Dit, false, 3}, {Dah, false, 3}},
         "=_===",
         "=_===_="},
        {"squeeze released during a dit",
         {{Dah, true, 0}, {Dit, true, 1}, {Dah, false, 4.5}, {Dit, false, 4.5}},
         "===_=",
         "===_=_==="},
        {"squeeze released in the gap after a dit",
         {{Dit, true, 0}, {Dah, true, 0.5}, {Dit, false, 7.5}, {Dah, false, 7.5}},
         "=_===_=",
         "=_===_=_==="},
        {"released during the second dah: K in mode A, C in mode B",
         {{Dah, true, 0}, {Dit, true, 0.5}, {Dah, false, 6.5}, {Dit, false, 6.5}},
         "===_=_===",
         "===_=_===_="},
        {"dit memory set during a dah",
         {{Dah, true, 0}, {Dit, true, 1}, {Dit, false, 1.5}, {Dah, false, 2}},
         "===_=",
         "===_="},
        {"dit memory set during a held dah run",
         {{Dah, true, 0}, {Dit, true, 1}, {Dit, false, 1.5}, {Dah, false, 7.5}},
         "===_=_===",
         "===_=_==="},
        {"dah memory set during a dit",
         {{Dit, true, 0}, {Dah, true, 0.3}, {Dah, false, 0.6}, {Dit, false, 0.8}},
         "=_===",
         "=_==="},
        {"a press in the gap after an element is remembered",
         {{Dit, true, 0}, {Dit, false, 0.5}, {Dah, true, 1.5}, {Dah, false, 1.8}},
         "=_===",
         "=_==="},
        {"the same paddle pressed again during its element",
         {{Dit, true, 0}, {Dit, false, 0.3}, {Dit, true, 0.6}, {Dit, false, 0.9}},
         "=_=",
         "=_="},
        {"an element after a pause starts at the press",
         {{Dit, true, 0}, {Dit, false, 0.5}, {Dah, true, 5}, {Dah, false, 5.5}},
         "=____===",
         "=____==="},
        {"the straight key does nothing",
         {{KeyInput::Straight, true, 0},
          {KeyInput::Straight, false, 3},
          {Dit, true, 4},
          {Dit, false, 4.5}},
         "____=",
         "____="},
    };
    for (const Squeeze& row : cases) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Strip(KeyerOutput(KeyerMode::IambicA, row.Moves)), row.ModeA) << "mode A";
        EXPECT_EQ(Strip(KeyerOutput(KeyerMode::IambicB, row.Moves)), row.ModeB) << "mode B";
    }
}

TEST(Keyer, StraightPassesTheKeyThroughAsItIs) {
    const std::vector<Move> moves = {
        {KeyInput::Straight, true, 0.13}, {KeyInput::Straight, false, 1.37},
        {KeyInput::Dit, true, 2.5},       {KeyInput::Straight, true, 2.9},  // two inputs: one mark
        {KeyInput::Dit, false, 3.1},      {KeyInput::Straight, false, 4.0},
        {KeyInput::Dah, false, 4.2},  // up, and never down: nothing
        {KeyInput::Dah, true, 5.0},       {KeyInput::Dah, true, 5.5},  // reported twice
        {KeyInput::Dah, false, 6.0},
    };
    const std::vector<KeyEvent> expected = {
        {true, Dots(0.13)}, {false, Dots(1.37)}, {true, Dots(2.5)},
        {false, Dots(4.0)}, {true, Dots(5.0)},   {false, Dots(6.0)},
    };
    EXPECT_EQ(KeyerOutput(KeyerMode::Straight, moves), expected);
}

TEST(Keyer, ElementsAreTimedFromTheStartOfTheRunWithoutDrift) {
    // 13 WPM is no whole number of nanoseconds a dot; an hour of dits held down must still end
    // where the dots, counted from the first press, say.
    Keyer keyer(KeyerMode::IambicB, 13);
    keyer.Take({Dit, true, Origin});
    const std::int64_t dits = 3600 * 13 * 50 / 2 / 60;  // a dit and its gap are two dots
    TimePoint lastUp{};
    for (std::int64_t ups = 0; ups < dits;) {
        const auto next = keyer.NextChange();
        ASSERT_TRUE(next);
        for (const KeyEvent& event : keyer.Advance(*next)) {
            if (!event.Down) {
                lastUp = event.At;
                ++ups;
            }
        }
    }
    const double dot = 1.2e9 / 13;
    const auto expected = Origin + nanoseconds(std::llround((2.0 * (dits - 1) + 1) * dot));
    EXPECT_EQ(lastUp, expected);
    EXPECT_EQ(keyer.Dot(), nanoseconds(std::llround(dot)));
}

TEST(Keyer, AChangeDatedBeforeTheLastOneCountsAsComingWithIt) {
    Keyer keyer(KeyerMode::IambicA, Wpm);
    keyer.Advance(Dots(10));
    keyer.Take({Dit, true, Dots(2)});
    const std::vector<KeyEvent> expected = {{true, Dots(10)}, {false, Dots(11)}};
    std::vector<KeyEvent> events = keyer.Advance(Dots(10));
    const std::vector<KeyEvent> rest = keyer.Advance(Dots(11));
    events.insert(events.end(), rest.begin(), rest.end());
    EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace keying
