#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "console/sound_settings.h"
#include "morse/code_table.h"
#include "morse/sender.h"
#include "morse/standard_timing.h"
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

using Characters = morse::Sender::Characters;

console::SoundSettings StandardSound(std::optional<double> speed = std::nullopt,
                                     std::optional<double> effective = std::nullopt) {
    console::SoundSettings sound;
    sound.Timing = console::Timing::Standard;
    sound.Speed = speed;
    sound.EffectiveSpeed = effective;
    return sound;
}

// What the sender queues for the sendings, then a half-tick marker. The scripted console keeps
// a tick of 1/18.2 s whatever the speed, so the timeline reads in units of the speed.
struct StandardRun : SenderRun {
    std::string Sound(const std::vector<morse::Sending>& sendings,
                      const console::SoundSettings& sound,
                      Characters characters = Characters::LettersAndFigures) {
        morse::Sender sender(sound, characters);
        for (const morse::Sending& sending : sendings) sender.Send(sending);
        console::PlayNote(0, ClockTick(0.5f));
        EXPECT_THROW(console::AwaitKey(), ScriptExhausted);
        return tone.Timeline();
    }
};

std::vector<morse::Sending> Word(const std::string& text, morse::Pause after) {
    std::vector<morse::Sending> sendings;
    for (const char character : text) sendings.push_back({std::string(1, character)});
    sendings.push_back({{}, after});
    return sendings;
}

// A dash of three units, one between elements, three between characters and seven between
// words or groups, whatever the menu's spacing levels say; the screens' sender keeps to
// letters and figures, the sender of copy on the air has the marks and the end-of-work key.
TEST(SenderTest, StandardTimingTimelines) {
    struct Case {
        std::string Name;
        std::vector<morse::Sending> Sendings;
        Characters Sounding;
        std::string Timeline;
    };
    const Case cases[] = {
        {"a dot", {{"e"}}, Characters::LettersAndFigures, "950x1 0x1 0x2 0x0.5"},
        {"a dash", {{"T"}}, Characters::LettersAndFigures, "950x3 0x1 0x2 0x0.5"},
        {"a word", Word("AN", morse::Pause::Word), Characters::LettersAndFigures,
         "950x1 0x1 950x3 0x1 0x2 950x3 0x1 950x1 0x1 0x2 0x4 0x0.5"},
        {"a group", Word("M", morse::Pause::Group), Characters::LettersAndFigures,
         "950x3 0x1 950x3 0x1 0x2 0x4 0x0.5"},
        {"a mark on a screen", {{"."}}, Characters::LettersAndFigures, "0x2 0x0.5"},
        {"a mark on the air",
         {{","}},
         Characters::OfTheAir,
         "950x3 0x1 950x3 0x1 950x1 0x1 950x1 0x1 950x3 0x1 950x3 0x1 0x2 0x0.5"},
        {"the end of work",
         {{"<"}},
         Characters::OfTheAir,
         "950x1 0x1 950x1 0x1 950x1 0x1 950x3 0x1 950x1 0x1 950x3 0x1 0x2 0x0.5"},
        {"two signs at once", {{"AB"}}, Characters::OfTheAir, "0x2 0x0.5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        StandardRun run;
        shell::SetCharacterSpacing(5);
        shell::SetGroupSpacing(1);
        EXPECT_EQ(run.Sound(test.Sendings, StandardSound(), test.Sounding), test.Timeline);
    }
}

// PARIS with its word gap is 50 units, so at a character speed c it is a word in 60/c seconds,
// and with Farnsworth spacing in 60/s seconds at the effective speed s. The elements keep the
// character speed and the stretch goes to the gaps as the ARRL's formula spreads it: 3ta/19
// between characters and 7ta/19 between words, ta = (60c - 37.2s)/(sc) seconds.
TEST(SenderTest, FarnsworthStretchesOnlyTheGapsByTheFormula) {
    struct Case {
        double Character;
        std::optional<double> Effective;
    };
    const Case cases[] = {{20, std::nullopt}, {20, 20}, {20, 15}, {20, 10},  {18, 5},
                          {40, 13},           {5, 5},   {100, 5}, {25, 12.5}};
    constexpr double FramesPerTick = FakeTone::SampleRate * 5.0 / 91.0;
    for (const Case& test : cases) {
        const double c = test.Character;
        const double s = test.Effective.value_or(c);
        SCOPED_TRACE(std::to_string(c) + "/" + std::to_string(s));
        StandardRun run;
        const std::vector<morse::Sending> word = Word("PARIS", morse::Pause::Word);
        std::vector<morse::Sending> words = word;
        words.insert(words.end(), word.begin(), word.end());
        run.Sound(words, StandardSound(c, test.Effective));
        // Units of the speed are ticks here; a unit lasts 1.2/c s.
        const auto seconds = [&](std::int64_t frames) {
            return static_cast<double>(frames) / FramesPerTick * 1.2 / c;
        };
        const double oneFrame = seconds(1);
        const auto& heard = run.tone.Notes();
        std::vector<FakeTone::Heard> tones;
        for (const FakeTone::Heard& note : heard) {
            if (note.Frequency != 0) tones.push_back(note);
        }
        ASSERT_EQ(tones.size(), 2u * 14u);  // .--. .- .-. .. ...
        const auto gapAfter = [&](std::size_t tone) {
            return seconds(tones[tone + 1].Start - tones[tone].Start - tones[tone].Frames);
        };
        const double ta = (60 * c - 37.2 * s) / (s * c);
        EXPECT_NEAR(seconds(tones[0].Frames), 1.2 / c, oneFrame);      // the dot of P
        EXPECT_NEAR(seconds(tones[1].Frames), 3 * 1.2 / c, oneFrame);  // its dash
        EXPECT_NEAR(gapAfter(0), 1.2 / c, oneFrame);                   // within P
        EXPECT_NEAR(gapAfter(3), 3 * ta / 19, oneFrame);               // P to A
        EXPECT_NEAR(gapAfter(13), 7 * ta / 19, oneFrame);              // S to P
        EXPECT_NEAR(seconds(tones[14].Start - tones[0].Start), 60 / s, oneFrame);
    }
}

// At 20/10 no Farnsworth gap is a whole number of units, nor exact as a ClockTick: queued note
// by note, the same small rounding would come back at every gap and carry each word a little
// further off, five samples in the 1000 words of this hour and a half of PARIS. Every word's
// onset stays on the exact schedule.
TEST(SenderTest, FarnsworthGapsDoNotDriftOverALongSending) {
    constexpr double FramesPerTick = FakeTone::SampleRate * 5.0 / 91.0;
    constexpr int Words = 1000;
    const double wordTicks = 50.0 * 20.0 / 10.0;
    StandardRun run;
    std::vector<morse::Sending> words;
    for (int k = 0; k < Words; ++k) {
        const auto word = Word("PARIS", morse::Pause::Word);
        words.insert(words.end(), word.begin(), word.end());
    }
    run.Sound(words, StandardSound(20, 10));
    std::vector<std::int64_t> onsets;  // of each P
    std::size_t tones = 0;
    for (const FakeTone::Heard& note : run.tone.Notes()) {
        if (note.Frequency != 0 && tones++ % 14 == 0) onsets.push_back(note.Start);
    }
    ASSERT_EQ(onsets.size(), static_cast<std::size_t>(Words));
    double worst = 0;
    for (int k = 0; k < Words; ++k) {
        const double expected = k * wordTicks * FramesPerTick;
        worst = std::max(worst, std::abs(static_cast<double>(onsets[k] - onsets[0]) - expected));
    }
    EXPECT_LE(worst, 1.0);
}

// A session that must echo keys while a long gap plays queues its silences in slices of a tick;
// at 20/10 a group's pause of 14.53 units comes as 14 ticks and the rest, and every note ends
// on the same sample as without the slices. The lengths it counts by are the sender's own.
TEST(SenderTest, SlicedSilencesEndWhereTheWholeOnesDo) {
    const std::vector<morse::Sending> sendings = {{"E"}, {"", morse::Pause::Group}, {"T"}};
    const auto ends = [&](bool sliced) {
        StandardRun run;
        morse::Sender sender(StandardSound(20, 10));
        if (sliced) sender.SliceSilences(ClockTick(1.0f));
        for (const morse::Sending& sending : sendings) sender.Send(sending);
        EXPECT_THROW(console::AwaitKey(), ScriptExhausted);
        std::vector<std::int64_t> toneEnds;
        std::size_t silences = 0;
        for (const FakeTone::Heard& note : run.tone.Notes()) {
            if (note.Frequency == 0) ++silences;
            if (note.Frequency != 0) toneEnds.push_back(note.Start + note.Frames);
        }
        toneEnds.push_back(static_cast<std::int64_t>(silences));
        return toneEnds;
    };
    const std::vector<std::int64_t> whole = ends(false);
    const std::vector<std::int64_t> sliced = ends(true);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(std::vector(sliced.begin(), sliced.end() - 1),
              std::vector(whole.begin(), whole.end() - 1));
    EXPECT_EQ(whole.back(), 5);  // each element's gap, and the three pauses
    // The element gaps whole, each 9.89 as ten slices and the 14.53 as fifteen.
    EXPECT_EQ(sliced.back(), 2 + 10 + 15 + 10);
    const morse::Sender sender(StandardSound(20, 10));
    EXPECT_DOUBLE_EQ(sender.CodeLength('A'), 1 + 1 + 3 + 1);
    EXPECT_DOUBLE_EQ(sender.CodeLength('!'), 0);
    EXPECT_NEAR(sender.PauseLength(morse::Pause::Character), 3 * 69.0 / 19 - 1, 1e-12);
    EXPECT_NEAR(sender.PauseLength(morse::Pause::Group), 4 * 69.0 / 19, 1e-12);
}

}  // namespace
