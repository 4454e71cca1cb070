#include <gtest/gtest.h>

#include <cctype>
#include <iterator>

#include "morse/code_table.h"
#include "morse/sender.h"
#include "shell/settings.h"
#include "shell/traps.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

struct SenderRun : ProgramRun {
    SenderRun() { shell::InstallTraps(); }

    // Sends the text, then a half-tick marker so the timeline shows where the sender stopped.
    std::string Send(std::string text, float count = 1.0f) {
        morse::SendMorse(text, count);
        console::PlayNote(0, ClockTick(0.5f));
        EXPECT_THROW(console::AwaitKey(), ScriptExhausted);  // plays the queue out
        return text;
    }
};

TEST(SenderTest, TimelinesOfSingleCharacters) {
    struct Case {
        std::string Text;
        float Count;
        std::string Upper;
        std::string Timeline;
    };
    const Case cases[] = {
        {"e", 1, "E", "950x1 0x1 0x0.5"},
        {"a", 0, "A", "0x0.5"},
        {"T", 2, "T", "950x4 0x1 950x4 0x1 0x0.5"},
        {"T", 2.5f, "T", "950x4 0x1 950x4 0x1 0x0.5"},
        {"0", 1, "0", "950x4 0x1 950x4 0x1 950x4 0x1 950x4 0x1 950x4 0x1 0x0.5"},
        {" ", 1, " ", "0x0.5"},
        {"?", 1, "?", "0x0.5"},
        {"AB", 1, "AB", "0x0.5"},
        {"", 1, "", "0x0.5"},
        {std::string("\0h", 2), 1, std::string("\0H", 2), "0x0.5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text);
        SenderRun run;
        EXPECT_EQ(run.Send(test.Text, test.Count), test.Upper);
        EXPECT_EQ(run.tone.Timeline(), test.Timeline);
    }
}

// The 36 entries as the International code has them, in the table's order: A to Z, 1 to 9,
// then 0, with the ticks each takes (a dot 2, a dash 5).
TEST(SenderTest, EveryCharacterSoundsItsPattern) {
    struct Entry {
        char Character;
        const char* Pattern;
        float Ticks;
    };
    const Entry entries[] = {
        {'A', ".-", 7},     {'B', "-...", 11},  {'C', "-.-.", 14},  {'D', "-..", 9},
        {'E', ".", 2},      {'F', "..-.", 11},  {'G', "--.", 12},   {'H', "....", 8},
        {'I', "..", 4},     {'J', ".---", 17},  {'K', "-.-", 12},   {'L', ".-..", 11},
        {'M', "--", 10},    {'N', "-.", 7},     {'O', "---", 15},   {'P', ".--.", 14},
        {'Q', "--.-", 17},  {'R', ".-.", 9},    {'S', "...", 6},    {'T', "-", 5},
        {'U', "..-", 9},    {'V', "...-", 11},  {'W', ".--", 12},   {'X', "-..-", 14},
        {'Y', "-.--", 17},  {'Z', "--..", 14},  {'1', ".----", 22}, {'2', "..---", 19},
        {'3', "...--", 16}, {'4', "....-", 13}, {'5', ".....", 10}, {'6', "-....", 13},
        {'7', "--...", 16}, {'8', "---..", 19}, {'9', "----.", 22}, {'0', "-----", 25},
    };
    ASSERT_EQ(std::size(entries), morse::MorseCodeTable.size());
    std::string order;
    for (const morse::CodeEntry& entry : morse::MorseCodeTable) order += entry.Character;
    EXPECT_EQ(order, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
    EXPECT_EQ(order, shell::DefaultCharacterSet);
    for (const Entry& entry : entries) {
        const std::string character(1, entry.Character);
        SCOPED_TRACE(character);
        std::string expected;
        for (const char* element = entry.Pattern; *element != '\0'; ++element) {
            expected += *element == '.' ? "950x1 0x1 " : "950x4 0x1 ";
        }
        expected += "0x0.5";
        // Lower-case letters sound as their capitals.
        const std::string lower(1, static_cast<char>(std::tolower(entry.Character)));
        for (const std::string& text : {character, lower}) {
            SenderRun run;
            EXPECT_EQ(run.Send(text), character);
            EXPECT_EQ(run.tone.Timeline(), expected);
            float heard = 0;
            for (const FakeTone::Heard& note : run.tone.Notes()) {
                heard += static_cast<float>(note.Frames) / (FakeTone::SampleRate * 5.0f / 91.0f);
            }
            EXPECT_NEAR(heard, entry.Ticks + 0.5f, 0.01f);
        }
    }
}

// F9 at tick 6 is taken in while the third dash waits for room behind the second. That dash
// is accepted; then the sender goes no further: the last two dashes, and the silence after
// the third, are never queued. What was queued sounds to its end.
TEST(SenderTest, F9DuringAZeroStopsTheDashesNotYetQueued) {
    SenderRun run;
    run.keys.PressAt(ClockTick(6), key::F9);
    std::string text = "0";
    EXPECT_THROW(morse::SendMorse(text, 1.0f), shell::MenuReturn);
    EXPECT_THROW(console::AwaitKey(), ScriptExhausted);
    EXPECT_EQ(run.tone.Timeline(), "950x4 0x1 950x4 0x1 950x4");
}

// Two F9 presses before the sender reaches a step boundary count once: after the first
// stops one character, the next character is sent whole.
TEST(SenderTest, TwoF9PressesDuringOneWaitCountOnce) {
    SenderRun run;
    run.keys.PressAt(ClockTick(2), key::F9);
    run.keys.PressAt(ClockTick(3), key::F9);
    std::string text = "0";
    EXPECT_THROW(morse::SendMorse(text, 1.0f), shell::MenuReturn);
    EXPECT_EQ(run.Send("E"), "E");
    EXPECT_EQ(run.tone.Timeline(), "950x4 0x1 950x4 950x1 0x1 0x0.5");
}

}  // namespace
