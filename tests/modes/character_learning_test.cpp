/*
 * Plays scripted keys against the whole program, whose first menu key "1" opens the mode, and
 * compares the resulting screen cells, colours, cursor and tone timeline with fixed expectations.
 * The mode keeps asking for keys, so a run normally ends when the script has none left, and that
 * exception is the expected stop. One test skips the program and checks the displayed table
 * against the sender's patterns. The others cover the first drawing, what a key shows and sounds,
 * and how F9 leaves the mode both while it waits and while it sounds.
 */
#include <gtest/gtest.h>

#include <string>

#include "modes/character_learning.h"
#include "morse/code_table.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

// Keys must be queued before Run is called, because the program consumes them during that call;
// the screen and the tone timeline are read afterwards.
class CharacterLearningTest : public ProgramTest {
protected:
    // Chooses the mode from the menu, presses the keys, and runs until the script runs out.
    void Run() { EXPECT_THROW(RunProgram(), ScriptExhausted) << ScreenText(Screen()); }

    // The bytes of row `row`, columns `from` to `to`, as stored in the screen cells.
    std::string CellBytes(int row, int from, int to) {
        // Raw cell bytes are collected because ScreenText gives glyphs: byte F9 of the table comes
        // out there as ∙, which would not compare equal to the stored row. Both end columns are
        // included, so 18 to 61 gives 44 bytes.
        std::string bytes;
        for (int column = from; column <= to; ++column) {
            bytes += static_cast<char>(Screen().At(row, column).Character);
        }
        return bytes;
    }
};

// The shown table is kept as fixed texts of its own; it must say exactly what the sender plays.
TEST_F(CharacterLearningTest, TableRowsAgreeWithTheSendersCodeTable) {
    // Each string is one column of the table read downwards, so index k picks the three characters
    // of a row: k = 2 gives C, O and 1.
    const std::string columns[3] = {"ABCDEFGHIJKL", "MNOPQRSTUVWX", "YZ1234567890"};
    // Field widths including the padding; they add up to the 44 bytes of a row. The last is
    // exactly the four bytes of "[1] " plus five elements, which is why the figures touch the
    // right border.
    const std::size_t widths[3] = {18, 17, 9};
    // An assertion that stops the test here, since the loop below indexes twelve rows.
    ASSERT_EQ(modes::CodeTableRows.size(), 12u);
    int entries = 0;
    for (std::size_t k = 0; k < 12; ++k) {
        std::string expected;
        for (std::size_t field = 0; field < 3; ++field) {
            const char character = columns[field][k];
            const auto pattern = morse::LookUp(std::string(1, character));
            // Has to stop the test before the pattern is dereferenced below.
            ASSERT_TRUE(pattern.has_value()) << character;
            std::string entry = std::string("[") + character + "] ";
            for (const char element : *pattern) entry += element == '.' ? '\xF9' : '-';
            // Pads with blanks to the field width: "[A] " and two elements make 6 bytes, so 12
            // blanks follow.
            entry.resize(widths[field], ' ');
            expected += entry;
            ++entries;
        }
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(modes::CodeTableRows[k].size(), 44u);
        EXPECT_EQ(std::string(modes::CodeTableRows[k]), expected);
    }
    // The reverse check: all 36 shown characters were found above, so equal counts mean the sender
    // has no further entry that the screen leaves out.
    EXPECT_EQ(entries, static_cast<int>(morse::MorseCodeTable.size()));
}

TEST_F(CharacterLearningTest, ScreenDrawsTheBoxedTableAndTheKeyField) {
    keys.Type("1");
    Run();
    EXPECT_EQ(ScreenText(Screen()),
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║                      Character Learning - F9 to exit                         ║\n"
              "║                      ═══════════════════════════════                         ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║               ╔════════════════════════════════════════════╗                 ║\n"
              "║               ║[A] ∙-            [M] --           [Y] -∙-- ║                 ║\n"
              "║               ║[B] -∙∙∙          [N] -∙           [Z] --∙∙ ║                 ║\n"
              "║               ║[C] -∙-∙          [O] ---          [1] ∙----║                 ║\n"
              "║               ║[D] -∙∙           [P] ∙--∙         [2] ∙∙---║                 ║\n"
              "║               ║[E] ∙             [Q] --∙-         [3] ∙∙∙--║                 ║\n"
              "║               ║[F] ∙∙-∙          [R] ∙-∙          [4] ∙∙∙∙-║                 ║\n"
              "║               ║[G] --∙           [S] ∙∙∙          [5] ∙∙∙∙∙║                 ║\n"
              "║               ║[H] ∙∙∙∙          [T] -            [6] -∙∙∙∙║                 ║\n"
              "║               ║[I] ∙∙            [U] ∙∙-          [7] --∙∙∙║                 ║\n"
              "║               ║[J] ∙---          [V] ∙∙∙-         [8] ---∙∙║                 ║\n"
              "║               ║[K] -∙-           [W] ∙--          [9] ----∙║                 ║\n"
              "║               ║[L] ∙-∙∙          [X] -∙∙-         [0] -----║                 ║\n"
              "║               ╚════════════════════════════════════════════╝                 ║\n"
              "║                                                                              ║\n"
              "║                            Enter a letter [ ]                                ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              "cursor 21,46 shown\n");
    // Table rows are screen rows 7 to 18. The text takes columns 18 to 61, between border cells at
    // 17 and 62 that have a colour of their own.
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(CellBytes(7 + k, 18, 61), modes::CodeTableRows[static_cast<std::size_t>(k)]);
        EXPECT_EQ(RowColours(Screen(), 7 + k, 17, 17), "e1");
        EXPECT_EQ(RowColours(Screen(), 7 + k, 18, 61), Repeat("b1", 44));
        EXPECT_EQ(RowColours(Screen(), 7 + k, 62, 62), "e1");
    }
    EXPECT_EQ(RowColours(Screen(), 2, 24, 25), "b1b1");
    EXPECT_EQ(RowColours(Screen(), 3, 24, 25), "4141");
    EXPECT_EQ(RowColours(Screen(), 6, 17, 18), "e1e1");
    EXPECT_EQ(RowColours(Screen(), 19, 61, 62), "e1e1");
    // Two hex digits per cell: columns 43 and 44 end the prompt, 45 to 47 are the bracketed field.
    EXPECT_EQ(RowColours(Screen(), 21, 43, 47), "b1b1e1e1e1");
    // Opening the mode makes no sound.
    EXPECT_EQ(tone.Timeline(), "");
}

// Each case: the key pressed in the mode, what the field (columns 45 to 47) then shows, the
// colours there, and what is heard.
TEST(CharacterLearningKeysTest, EachKeyIsShownInRedAndSoundedWhenItHasAPattern) {
    struct Case {
        std::string Name;
        std::string Keys;
        std::string Field;
        std::string FieldColours;
        std::string Timeline;
    };
    const std::string cyanRedYellow = "e141e1";
    // Timeline entries are frequency x ticks, with frequency 0 for silence. A dot is 950x1, a dash
    // 950x4, and each is followed by 0x1, so 7 gives two dashes and three dots.
    const Case cases[] = {
        {"lower-case letter", "e", "[E]", cyanRedYellow, "950x1 0x1"},
        {"digit", "7", "[7]", cyanRedYellow, "950x4 0x1 950x4 0x1 950x1 0x1 950x1 0x1 950x1 0x1"},
        {"two keys, the second replaces the first and adds no gap", "at", "[T]", cyanRedYellow,
         "950x1 0x1 950x4 0x1 950x4 0x1"},
        {"comma has no pattern", ",", "[,]", cyanRedYellow, ""},
        {"blank has no pattern", " ", "[ ]", cyanRedYellow, ""},
        {"key above 127", "\x82", "[é]", cyanRedYellow, ""},
        // Enter is a line end for the text output: the field keeps the earlier key.
        {"Enter after a letter", "e\r", "[E]", cyanRedYellow, "950x1 0x1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // A new run per case, so that neither the screen nor the timeline carries over from the
        // case before.
        ProgramRun run;
        run.keys.Type("1" + test.Keys);
        EXPECT_THROW(RunProgram(), ScriptExhausted);
        const console::Screen& screen = run.Screen();
        EXPECT_EQ(RowText(screen, 21, 45, 47), test.Field);
        EXPECT_EQ(RowColours(screen, 21, 45, 47), test.FieldColours);
        // Both rows are blank inside the frame, so text spilling onto row 22, as after Enter,
        // would make them differ.
        EXPECT_EQ(RowText(screen, 22), RowText(screen, 23)) << "nothing written below the field";
        EXPECT_EQ(run.tone.Timeline(), test.Timeline);
        EXPECT_EQ(screen.CursorRow(), 21);
        // Back between the brackets, where the next key overwrites the last one.
        EXPECT_EQ(screen.CursorColumn(), 46);
        EXPECT_TRUE(screen.CursorVisible());
    }
}

TEST_F(CharacterLearningTest, ExtendedKeyWritesItsTwoCharactersOverTheClosingBracket) {
    keys.Type("1");
    keys.Press(key::Up);
    Run();
    // An extended key arrives as a zero and a scan code. Both are written from column 46 on, so
    // the second lands on the bracket at 47, and 48 staying blank shows that no bracket is put
    // after them.
    EXPECT_EQ(Screen().At(21, 46).Character, 0);
    EXPECT_EQ(Screen().At(21, 47).Character, console::scan::Up);
    EXPECT_EQ(RowColours(Screen(), 21, 46, 47), "4141");
    EXPECT_EQ(Screen().At(21, 48).Character, ' ');
    EXPECT_EQ(tone.Timeline(), "");
}

TEST_F(CharacterLearningTest, F9WhileWaitingForAKeyRedrawsTheMenu) {
    keys.Type("1");
    keys.Press(key::F9);
    Run();
    EXPECT_EQ(RowText(Screen(), 2, 22, 56), "Welcome To Vek's Morse-Code Program");
    EXPECT_EQ(Screen().CursorRow(), 12);
    EXPECT_EQ(Screen().CursorColumn(), 24);
    EXPECT_EQ(tone.Timeline(), "");
}

// "0" is five dashes, 25 ticks. F9 at tick 6, in the second dash, is noticed while the sender
// waits for room for the third; it acts as that note is queued. The dash playing and the two
// notes behind it finish, the last two dashes never sound.
TEST_F(CharacterLearningTest, F9WhileSoundingReturnsToTheMenuWithinAboutOneElement) {
    keys.Type("10");
    // The second dash lasts from tick 5 to tick 9, after the first dash's 4 ticks and its gap of
    // 1.
    keys.PressAt(ClockTick(6.0f), key::F9);
    Run();
    EXPECT_EQ(RowText(Screen(), 2, 22, 56), "Welcome To Vek's Morse-Code Program");
    // Ends on a dash without its 0x1, because the third dash was the last note queued.
    EXPECT_EQ(tone.Timeline(), "950x4 0x1 950x4 0x1 950x4");
}

}  // namespace
