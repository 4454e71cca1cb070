#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "morse/code_table.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

constexpr double FramesPerTick = FakeTone::SampleRate * 5.0 / 91.0;

// What the sender plays for one character: each element, then its 1-tick silence.
std::string Sounded(char character) {
    std::string timeline;
    for (const char element : morse::LookUp(std::string(1, character)).value_or("")) {
        if (!timeline.empty()) timeline += ' ';
        timeline += element == '.' ? "950x1 0x1" : "950x4 0x1";
    }
    return timeline;
}

// The sentence as heard: each character sounded and followed by the character gap, a blank
// as the fixed 6 ticks alone.
std::string SentenceTimeline(std::string_view upperCase, std::string_view gap = "18.2") {
    std::string timeline;
    for (const char character : upperCase) {
        std::string piece = character == ' ' ? "0x6" : Sounded(character);
        if (character != ' ') piece += (piece.empty() ? "0x" : " 0x") + std::string(gap);
        timeline += (timeline.empty() ? "" : " ") + piece;
    }
    return timeline;
}

class SentenceTest : public ProgramTest {
protected:
    // Chooses the mode from the menu, types the entry, and runs until the script runs out: in
    // the mode's closing key wait, or at the menu when the mode was left.
    // Each text is typed a byte at a time; a named key is pressed as one.
    void Run(const std::vector<std::string>& pressed) {
        for (const std::string& each : pressed) {
            if (console::IsExtendedKey(each)) {
                keys.Press(each);
            } else {
                keys.Type(each);
            }
        }
        EXPECT_THROW(RunProgram(), ScriptExhausted) << ScreenText(Screen());
    }
};

TEST_F(SentenceTest, SosIsSentThenSpeltOnRowSevenWithThePromptBelow) {
    Run({"2", "sos\r"});
    EXPECT_EQ(ScreenText(Screen()),
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║        You have chosen to change a sentence into morse...                    ║\n"
              "║                                                                              ║\n"
              "║Enter a sentence to change into morse...:                                     ║\n"
              "║sos                                                                           ║\n"
              "║                                                                              ║\n"
              "║SOS                                                                           ║\n"
              "║Press any key to continue...                                                  ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              "cursor 9,1 hidden\n");
    EXPECT_EQ(RowColours(Screen(), 7, 2, 4), "b1b1b1");
    EXPECT_EQ(tone.Timeline(),
              "950x1 0x1 950x1 0x1 950x1 0x1 0x18.2 "
              "950x4 0x1 950x4 0x1 950x4 0x1 0x18.2 "
              "950x1 0x1 950x1 0x1 950x1 0x1 0x18.2");
}

// What one entry leaves: the rows shown (a row, its first and last column, the text), where
// the cursor rests, and what was heard.
struct SentenceCase {
    const char* Name = "";
    std::vector<std::string> Keys;  // from the menu on, as SentenceTest::Run presses them
    struct Row {
        int Number, From, To;
        std::string Text;
    };
    std::vector<Row> Rows = {};
    std::optional<int> CursorRow = std::nullopt;
    std::optional<int> CursorColumn = std::nullopt;
    std::string Timeline = "";
    // From the first note's start to the last one's end.
    std::optional<double> TotalTicks = std::nullopt;
};

// The case's name, where GoogleTest would show its bytes.
void PrintTo(const SentenceCase& test, std::ostream* out) { *out << test.Name; }

const std::string Prompt = "Press any key to continue...";

std::string UpperCase(std::string text) {
    for (char& character : text) character = static_cast<char>(std::toupper(character));
    return text;
}

std::vector<SentenceCase> SentenceCases() {
    std::string sentence;
    for (int i = 0; i < 17; ++i) sentence += "abcdefghij";  // 170 characters
    const std::string upper = UpperCase(sentence);
    return {
        // A blank adds its 6 ticks to the gap of the character before it, and leaves its
        // column empty.
        {.Name = "BlankAddsSixTicksAfterTheGapAndLeavesItsColumnEmpty",
         .Keys = {"2", "A B\r"},
         .Rows = {{7, 1, 5, "║A B "}, {8, 2, 29, Prompt}},
         .Timeline =
             "950x1 0x1 950x4 0x1 0x18.2 0x6 950x4 0x1 950x1 0x1 950x1 0x1 950x1 0x1 0x18.2"},
        {.Name = "LeadingBlanksAreDroppedSoTheFirstLetterStandsAtColumnTwo",
         .Keys = {"2", "  hello  \r"},
         .Rows = {{7, 1, 8, "║HELLO  "}, {8, 2, 29, Prompt}},
         .Timeline = SentenceTimeline("HELLO")},
        // The second entry is typed at the start of row 7, then spelt over from column 2.
        {.Name = "UnquotedCommaIsRefusedAndTheEntryStartsAgain",
         .Keys = {"2", "hello, world\rsos\r"},
         .Rows = {{5, 1, 14, "║hello, world "},
                  {6, 1, 16, "Redo from start "},
                  {7, 1, 5, "sSOS "},
                  {8, 2, 29, Prompt}},
         .Timeline = SentenceTimeline("SOS")},
        // The comma has no pattern: it is shown and followed by the gap, but sounds nothing.
        {.Name = "QuotedCommaIsShownAndFollowedByTheGapWithoutTones",
         .Keys = {"2", "\"hello, world\"\r"},
         .Rows = {{7, 2, 13, "HELLO, WORLD"}, {7, 7, 7, ","}, {8, 2, 29, Prompt}},
         .Timeline = SentenceTimeline("HELLO") + " 0x18.2 0x6 " + SentenceTimeline("WORLD")},
        {.Name = "EmptyEntrySendsNothingAndPromptsOnTheEntryRow",
         .Keys = {"2", "\r"},
         .Rows = {{5, 1, 30, "║" + Prompt + " "}, {7, 1, 80, "║" + std::string(78, ' ') + "║"}},
         .CursorRow = 6,
         .Timeline = ""},
        // The entry has no step boundary inside, so F9 waits for Enter; it then acts before
        // the first character is sent.
        {.Name = "F9TypedDuringTheEntryActsAfterEnterWithNothingSent",
         .Keys = {"2so", key::F9, "s\r"},
         .Rows = {{2, 22, 56, "Welcome To Vek's Morse-Code Program"}},
         .CursorRow = 12,
         .CursorColumn = 24,
         .Timeline = ""},
        // Character spacing 2 at the menu sets a 6-tick gap: A is 7 ticks, T 5, each with its
        // gap.
        {.Name = "AtWithCharacterGapSixTakesTwentyFourTicks",
         .Keys = {"B2", "AT\r"},
         .Timeline = "950x1 0x1 950x4 0x1 0x6 950x4 0x1 0x6",
         .TotalTicks = 24.0},
        // Past 79 characters the spelling goes on at column 2 of the rows below, 79 to a row;
        // the prompt follows on the row after the last character shown.
        {.Name = "LongSentenceContinuesOnTheRowsBelowFromColumnTwo",
         .Keys = {"2", sentence + "\r"},
         .Rows = {{7, 2, 80, upper.substr(0, 79)},
                  {8, 2, 80, upper.substr(79, 79)},
                  {9, 2, 14, upper.substr(158, 12) + " "},
                  {10, 1, 30, "║" + Prompt + " "}},
         .CursorRow = 11,
         .Timeline = SentenceTimeline(upper)},
    };
}

class SentenceCaseTest : public SentenceTest, public ::testing::WithParamInterface<SentenceCase> {};

TEST_P(SentenceCaseTest, ShowsAndSends) {
    const SentenceCase& test = GetParam();
    Run(test.Keys);
    for (const SentenceCase::Row& row : test.Rows) {
        EXPECT_EQ(RowText(Screen(), row.Number, row.From, row.To), row.Text)
            << "row " << row.Number << "\n"
            << ScreenText(Screen());
    }
    if (test.CursorRow) {
        EXPECT_EQ(Screen().CursorRow(), *test.CursorRow);
    }
    if (test.CursorColumn) {
        EXPECT_EQ(Screen().CursorColumn(), *test.CursorColumn);
    }
    EXPECT_EQ(tone.Timeline(), test.Timeline);
    if (test.TotalTicks) {
        const auto& notes = tone.Notes();
        ASSERT_FALSE(notes.empty());
        const std::int64_t frames = notes.back().Start + notes.back().Frames - notes.front().Start;
        EXPECT_NEAR(static_cast<double>(frames) / FramesPerTick, *test.TotalTicks, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, SentenceCaseTest, ::testing::ValuesIn(SentenceCases()),
                         [](const ::testing::TestParamInfo<SentenceCase>& entry) {
                             return std::string(entry.param.Name);
                         });

}  // namespace
