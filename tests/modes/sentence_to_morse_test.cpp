#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
    void Run(std::string_view menuKeys, std::string_view typed) {
        keys.Type(menuKeys);
        keys.Type(typed);
        EXPECT_THROW(RunProgram(), ScriptExhausted) << ScreenText(Screen());
    }
};

TEST_F(SentenceTest, SosIsSentThenSpeltOnRowSevenWithThePromptBelow) {
    Run("2", "sos\r");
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

// A blank adds its 6 ticks to the gap of the character before it, and leaves its column empty.
TEST_F(SentenceTest, BlankAddsSixTicksAfterTheGapAndLeavesItsColumnEmpty) {
    Run("2", "A B\r");
    EXPECT_EQ(RowText(Screen(), 7, 1, 5), "║A B ");
    EXPECT_EQ(Screen().At(7, 3).Character, ' ');
    EXPECT_EQ(RowText(Screen(), 8, 2, 29), "Press any key to continue...");
    EXPECT_EQ(tone.Timeline(),
              "950x1 0x1 950x4 0x1 0x18.2 0x6 950x4 0x1 950x1 0x1 950x1 0x1 950x1 0x1 0x18.2");
}

TEST_F(SentenceTest, LeadingBlanksAreDroppedSoTheFirstLetterStandsAtColumnTwo) {
    Run("2", "  hello  \r");
    EXPECT_EQ(RowText(Screen(), 7, 1, 8), "║HELLO  ");
    EXPECT_EQ(RowText(Screen(), 8, 2, 29), "Press any key to continue...");
    EXPECT_EQ(tone.Timeline(), SentenceTimeline("HELLO"));
}

TEST_F(SentenceTest, UnquotedCommaIsRefusedAndTheEntryStartsAgain) {
    Run("2", "hello, world\rsos\r");
    EXPECT_EQ(RowText(Screen(), 5, 1, 14), "║hello, world ");
    EXPECT_EQ(RowText(Screen(), 6, 1, 16), "Redo from start ");
    // The second entry is typed at the start of row 7, then spelt over from column 2.
    EXPECT_EQ(RowText(Screen(), 7, 1, 5), "sSOS ");
    EXPECT_EQ(RowText(Screen(), 8, 2, 29), "Press any key to continue...");
    EXPECT_EQ(tone.Timeline(), SentenceTimeline("SOS"));
}

// The comma has no pattern: it is shown and followed by the gap, but sounds nothing.
TEST_F(SentenceTest, QuotedCommaIsShownAndFollowedByTheGapWithoutTones) {
    Run("2", "\"hello, world\"\r");
    EXPECT_EQ(RowText(Screen(), 7, 2, 13), "HELLO, WORLD");
    EXPECT_EQ(RowText(Screen(), 7, 7, 7), ",");
    EXPECT_EQ(RowText(Screen(), 8, 2, 29), "Press any key to continue...");
    EXPECT_EQ(tone.Timeline(), SentenceTimeline("HELLO, WORLD"));
    EXPECT_NE(tone.Timeline().find("950x4 0x1 0x18.2 0x18.2 0x6 950x1"), std::string::npos);
}

TEST_F(SentenceTest, EmptyEntrySendsNothingAndPromptsOnTheEntryRow) {
    Run("2", "\r");
    EXPECT_EQ(RowText(Screen(), 5, 1, 30), "║Press any key to continue... ");
    EXPECT_EQ(RowText(Screen(), 7), RowText(Screen(), 9));
    EXPECT_EQ(Screen().CursorRow(), 6);
    EXPECT_EQ(tone.Timeline(), "");
}

// The entry has no step boundary inside, so F9 waits for Enter; it then acts before the
// first character is sent.
TEST_F(SentenceTest, F9TypedDuringTheEntryActsAfterEnterWithNothingSent) {
    keys.Type("2so");
    keys.Press(key::F9);
    keys.Type("s\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted) << ScreenText(Screen());
    EXPECT_EQ(RowText(Screen(), 2, 22, 56), "Welcome To Vek's Morse-Code Program");
    EXPECT_EQ(Screen().CursorRow(), 12);
    EXPECT_EQ(Screen().CursorColumn(), 24);
    EXPECT_EQ(tone.Timeline(), "");
}

// Character spacing 2 at the menu sets a 6-tick gap: A is 7 ticks, T 5, each with its gap.
TEST_F(SentenceTest, AtWithCharacterGapSixTakesTwentyFourTicks) {
    Run("B2", "AT\r");
    EXPECT_EQ(tone.Timeline(), "950x1 0x1 950x4 0x1 0x6 950x4 0x1 0x6");
    const auto& notes = tone.Notes();
    ASSERT_FALSE(notes.empty());
    const std::int64_t frames = notes.back().Start + notes.back().Frames - notes.front().Start;
    EXPECT_NEAR(static_cast<double>(frames) / FramesPerTick, 24.0, 0.01);
}

// Past 79 characters the spelling goes on at column 2 of the rows below, 79 to a row; the
// prompt follows on the row after the last character shown.
TEST_F(SentenceTest, LongSentenceContinuesOnTheRowsBelowFromColumnTwo) {
    std::string sentence;
    for (int i = 0; i < 17; ++i) sentence += "abcdefghij";  // 170 characters
    std::string upper = sentence;
    for (char& character : upper) character = static_cast<char>(character - 'a' + 'A');
    Run("2", sentence + "\r");
    EXPECT_EQ(RowText(Screen(), 7, 2, 80), upper.substr(0, 79));
    EXPECT_EQ(RowText(Screen(), 8, 2, 80), upper.substr(79, 79));
    EXPECT_EQ(RowText(Screen(), 9, 2, 14), upper.substr(158, 12) + " ");
    EXPECT_EQ(RowText(Screen(), 10, 1, 30), "║Press any key to continue... ");
    EXPECT_EQ(Screen().CursorRow(), 11);
    EXPECT_EQ(tone.Timeline(), SentenceTimeline(upper));
}

}  // namespace
