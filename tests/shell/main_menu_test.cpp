#include <gtest/gtest.h>

#include "shell/settings.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

class MenuTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeKeys keys;
    FakeTone tone;
    ScopedConsole console{clock, keys, tone};

    const console::Screen& Screen() { return console.TheScreen(); }
};

TEST_F(MenuTest, StartShowsTheMenuWithBothMiddleLevelsHighlighted) {
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(Screen()),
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
              "cursor 12,24 shown\n");
    EXPECT_EQ(RowColours(Screen(), 18, 10, 20), "e4e4e4e4e4e4e4e4e4e4e4");
    EXPECT_EQ(RowColours(Screen(), 17, 10, 20), "b1b1b1b1b1b1b1b1b1b1b1");
    EXPECT_EQ(RowColours(Screen(), 18, 50, 60), "e4e4e4e4e4e4e4e4e4e4e4");
    EXPECT_EQ(shell::CurrentSettings().CharacterGap.count(), 18.2f);
}

TEST_F(MenuTest, F10AtTheMenuClearsInGreyOnBlackAndKeepsTheBottomRow) {
    keys.Press(key::F10);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(RowColours(Screen(), 1, 1, 2), "7070");
    EXPECT_EQ(RowText(Screen(), 1), std::string(80, ' '));
    EXPECT_EQ(RowText(Screen(), 25, 1, 2), "╚═");
    EXPECT_EQ(Screen().CursorRow(), 1);
    EXPECT_EQ(Screen().CursorColumn(), 1);
}

}  // namespace
