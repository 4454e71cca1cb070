#include <gtest/gtest.h>

#include "shell/settings.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

const std::string StartScreen =
    "╔══════════════════════════════════════════════════════════════════════════════╗\n"
    "║                    Welcome To Vek's Morse-Code Program                       ║\n"
    "║                                                                              ║\n"
    "║You have these choices;                                                       ║\n"
    "║1) Change characters into Morse-Code                                          ║\n"
    "║2) Change a sentence into Morse-code                                          ║\n"
    "║3) Read a text file into Morse-Code                                           ║\n"
    "║4) Generate random characters in Morse-Code                                   ║\n"
    "║5) New Random Character Set (Currently: ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890) ║\n"
    "║6) About this program                                                         ║\n"
    "║Q) Quit                                                                       ║\n"
    "║What is your choice? [ ]                                                      ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║        Character Spacing                       Group Spacing                 ║\n"
    "║        [A] 1 - Min                             [F] 1 - Min                   ║\n"
    "║        [B] 2                                   [G] 2                         ║\n"
    "║        [C] 3 - Mid                             [H] 3 - Mid                   ║\n"
    "║        [D] 4                                   [I] 4                         ║\n"
    "║        [E] 5 - Max                             [J] 5 - Max                   ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║At any time you can press F9 to quit to this menu or F10 to quit this program.║\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n"
    "cursor 12,24 shown\n";

// The highlighted level of each spacing list, "character group": a bar counts only when it
// covers exactly the entry's 11 cells in yellow on red; a partial bar shows as "?".
std::string Highlights(const console::Screen& screen) {
    std::string levels;
    for (const int column : {10, 50}) {
        if (!levels.empty()) levels += ' ';
        for (int row = 16; row <= 20; ++row) {
            const std::string colours = RowColours(screen, row, column - 1, column + 11);
            if (colours == "b1" + Repeat("e4", 11) + "b1") {
                levels += std::to_string(row - 15);
            } else if (colours != Repeat("b1", 13)) {
                levels += '?';
            }
        }
    }
    return levels;
}

using MenuTest = ProgramTest;

TEST_F(MenuTest, StartShowsTheMenuWithBothMiddleLevelsHighlighted) {
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(Screen()), StartScreen);
    EXPECT_EQ(Highlights(Screen()), "3 3");
    EXPECT_EQ(RowColours(Screen(), 18, 10, 20), "e4e4e4e4e4e4e4e4e4e4e4");
    EXPECT_EQ(RowColours(Screen(), 17, 10, 20), "b1b1b1b1b1b1b1b1b1b1b1");
    EXPECT_EQ(RowColours(Screen(), 18, 50, 60), "e4e4e4e4e4e4e4e4e4e4e4");
    EXPECT_EQ(shell::CurrentSettings().CharacterGap.count(), 18.2f);
    EXPECT_EQ(shell::CurrentSettings().GroupGap.count(), 18.2f);
}

TEST_F(MenuTest, TextsAreInTheirColours) {
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    struct Stretch {
        int Row, From, To;
        std::string Colour;
    };
    const Stretch stretches[] = {
        {1, 1, 80, "b1"},   {25, 1, 80, "b1"},                      // the frame
        {2, 21, 21, "b1"},  {2, 22, 56, "e1"},  {2, 57, 57, "b1"},  // the title
        {4, 2, 24, "b1"},   {9, 2, 78, "b1"},   {11, 2, 8, "b1"},   {12, 2, 21, "b1"},
        {12, 22, 25, "e1"},  // the prompt and its yellow brackets
        {15, 10, 26, "b1"}, {15, 50, 62, "b1"}, {24, 2, 26, "b1"},  {24, 27, 29, "e1"},
        {24, 30, 53, "b1"}, {24, 54, 57, "e1"}, {24, 58, 79, "b1"},
    };
    for (const Stretch& stretch : stretches) {
        SCOPED_TRACE(RowText(Screen(), stretch.Row, stretch.From, stretch.To));
        EXPECT_EQ(RowColours(Screen(), stretch.Row, stretch.From, stretch.To),
                  Repeat(stretch.Colour, stretch.To - stretch.From + 1));
    }
}

// Each spacing key is checked by what the random mode then sends with a one-character set:
// five E's, the blank between the groups, one more E. So both gaps show in one timeline, and
// the menu drawn after the mode shows both highlights.
TEST_F(MenuTest, SpacingKeysSetTheirLevelAndTheGapThatIsSent) {
    struct Case {
        std::string Keys;
        std::string Levels;
        std::string CharacterGap;
        std::string GroupGap;
    };
    const Case cases[] = {
        {"", "3 3", "18.2", "18.2"}, {"a", "1 3", "1", "18.2"},  {"B", "2 3", "6", "18.2"},
        {"C", "3 3", "11", "18.2"},  {"d", "4 3", "17", "18.2"}, {"e", "5 3", "23", "18.2"},
        {"F", "3 1", "18.2", "1"},   {"g", "3 2", "18.2", "6"},  {"H", "3 3", "18.2", "12"},
        {"i", "3 4", "18.2", "17"},  {"J", "3 5", "18.2", "23"}, {"EH", "5 3", "23", "12"},
        {"AD", "4 3", "17", "18.2"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("keys " + test.Keys);
        ProgramRun run;
        run.keys.Type(test.Keys + "46\rYYx");
        EXPECT_THROW(RunProgram("E"), ScriptExhausted) << ScreenText(run.Screen());
        const std::string letter = "950x1 0x1 0x" + test.CharacterGap + " ";
        EXPECT_EQ(run.tone.Timeline(), letter + letter + letter + letter + letter + "0x" +
                                           test.GroupGap + " 950x1 0x1 0x" + test.CharacterGap);
        EXPECT_EQ(Highlights(run.Screen()), test.Levels);
        EXPECT_EQ(RowText(run.Screen(), 9, 2, 43), "5) New Random Character Set (Currently: E)");
    }
}

// Up and Home have the scan codes of H and G, and an extended key with a lower-case scan code
// comes back upper-cased: none of them may pass for a spacing key.
TEST_F(MenuTest, OtherKeysRedrawTheMenuAndChangeNothing) {
    for (const std::string& key :
         {std::string("7"), std::string("K"), std::string("k"), std::string("0"), std::string(" "),
          key::Enter, key::Escape, key::Backspace, key::Up, key::Home, key::Left, key::F1,
          console::ExtendedKey('c')}) {
        keys.Press(key);
    }
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(Screen()), StartScreen);
    EXPECT_EQ(Highlights(Screen()), "3 3");
    EXPECT_EQ(shell::CurrentSettings().CharacterGap.count(), 18.2f);
    EXPECT_EQ(shell::CurrentSettings().GroupGap.count(), 18.2f);
    EXPECT_EQ(tone.Timeline(), "");
}

TEST_F(MenuTest, QuitKeysClearInGreyOnBlackAndKeepTheBottomRow) {
    for (const std::string& quit : {std::string("q"), std::string("Q"), key::F10}) {
        SCOPED_TRACE(quit);
        ProgramRun run;
        run.keys.Press(quit);
        EXPECT_EQ(RunProgram(), 0);
        const console::Screen& screen = run.Screen();
        for (int row = 1; row <= 24; ++row) {
            EXPECT_EQ(RowText(screen, row), std::string(80, ' ')) << "row " << row;
            EXPECT_EQ(RowColours(screen, row), Repeat("70", 80)) << "row " << row;
        }
        EXPECT_EQ(
            RowText(screen, 25), "╚" + [] {
                std::string line;
                for (int i = 0; i < 78; ++i) line += "═";
                return line;
            }() + "╝");
        EXPECT_EQ(RowColours(screen, 25), Repeat("b1", 80));
        EXPECT_EQ(screen.CursorRow(), 1);
        EXPECT_EQ(screen.CursorColumn(), 1);
    }
}

TEST_F(MenuTest, F9AtTheMenuDrawsItAgainAndTheNextKeyActs) {
    keys.Press(key::F9);
    keys.Type("e");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(Highlights(Screen()), "5 3");
    EXPECT_EQ(shell::CurrentSettings().CharacterGap.count(), 23.0f);
}

}  // namespace
