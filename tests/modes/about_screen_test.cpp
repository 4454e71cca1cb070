#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "modes/about_screen.h"
#include "support/scoped_environment.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

// The whole program on its own virtual clock; a test may start it more than once.
struct AboutRun : ProgramRun {
    // Choice 6, then the given keys; the run stops when the keys run out.
    void Open(const std::vector<std::string>& after = {}) {
        keys.Type("6");
        for (const std::string& key : after) keys.Press(key);
        EXPECT_THROW(RunProgram(), ScriptExhausted) << ScreenText(Screen());
    }
};

// Every cell's character and colours, and the cursor: two screens that match here match.
std::string Snapshot(const console::Screen& screen) {
    std::string snapshot = ScreenText(screen);
    for (int row = 1; row <= console::ScreenRows; ++row) snapshot += RowColours(screen, row) + '\n';
    return snapshot;
}

// The main menu as a fresh start draws it.
console::Screen FreshMenu() {
    AboutRun menu;
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    return menu.Screen();
}

class AboutScreenTest : public ::testing::Test, protected AboutRun {};

TEST_F(AboutScreenTest, TheBoxStandsOverTheMenu) {
    // The address is set, so that the box is the same whatever contact the build has.
    ScopedEnvironment contact("VEKMC1_CONTACT", "vekmc1-developers@example.org");
    Open();
    EXPECT_EQ(ScreenText(Screen()),
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║                    Welcome To Vek's Morse-Code Program                       ║\n"
              "║                                                                              ║\n"
              "║You have these choices;                                                       ║\n"
              "║1) Change characters into Morse-Code                                          ║\n"
              "║2) Change a sentence into Morse-code                                          ║\n"
              "║3) Read a text file into Morse-Code                                           ║\n"
              "║4) Gener▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄        ║\n"
              "║5) New R▌ vekmc1 was designed and written by the vekmc1 developers.  ▐567890) ║\n"
              "║6) About▌  Thanks to everyone who tested it, and to all who use it.  ▐        ║\n"
              "║Q) Quit ▌ I hope it helps you learn/practice morse code in some way. ▐        ║\n"
              "║What is ▌If you have success stories, praise, comments, suggestions, ▐        ║\n"
              "║        ▌       hate-mail, found bugs, general chit-chat, etc.       ▐        ║\n"
              "║        ▌    Please e-mail them to vekmc1-developers@example.org     ▐        ║\n"
              "║        ▌                                                            ▐        ║\n"
              "║        ▌                           ┌────┐                           ▐        ║\n"
              "║        ▌                           │ OK │                           ▐        ║\n"
              "║        ▌                           └────┘                           ▐        ║\n"
              "║        ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀        ║\n"
              "║        [E] 5 - Max                             [J] 5 - Max                   ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║At any time you can press F9 to quit to this menu or F10 to quit this program.║\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              "cursor 19,72 hidden\n");
    EXPECT_EQ(tone.Timeline(), "");
}

TEST_F(AboutScreenTest, BorderInYellowTextInCyanButtonInRedWithAYellowOK) {
    Open();
    const std::string edge = "e1", text = "b1", button = "41", label = "e1";
    EXPECT_EQ(RowColours(Screen(), 8, 10, 71), Repeat(edge, 62));
    for (int row = 9; row <= 15; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(RowColours(Screen(), row, 10, 71), edge + Repeat(text, 60) + edge);
    }
    const std::string buttonRow =
        edge + Repeat(text, 26) + Repeat(button, 7) + Repeat(text, 27) + edge;
    EXPECT_EQ(RowColours(Screen(), 16, 10, 71), buttonRow);
    EXPECT_EQ(RowColours(Screen(), 17, 10, 71), edge + Repeat(text, 26) + Repeat(button, 2) +
                                                    Repeat(label, 3) + Repeat(button, 2) +
                                                    Repeat(text, 27) + edge);
    EXPECT_EQ(RowColours(Screen(), 18, 10, 71), buttonRow);
    EXPECT_EQ(RowColours(Screen(), 19, 10, 71), Repeat(edge, 62));
    EXPECT_EQ(RowText(Screen(), 17, 37, 44), " │ OK │ ");
    // The resting pair again for whatever comes next.
    EXPECT_EQ(Screen().Foreground(), 11);
    EXPECT_EQ(Screen().Background(), 1);
}

// Nothing is cleared: every cell outside rows 8 to 19 and columns 10 to 71 is the menu's, in its
// colours, the highlighted spacing levels included.
TEST_F(AboutScreenTest, TheMenuStaysAsItWasAroundTheBox) {
    Open();
    const console::Screen menu = FreshMenu();
    for (int row = 1; row <= console::ScreenRows; ++row) {
        const bool boxRow = row >= 8 && row <= 19;
        for (int column = 1; column <= console::ScreenColumns; ++column) {
            if (boxRow && column >= 10 && column <= 71) continue;
            EXPECT_EQ(Screen().At(row, column), menu.At(row, column)) << row << "," << column;
        }
    }
}

TEST_F(AboutScreenTest, AnyKeyClosesTheBoxAndTheMenuIsDrawnAfresh) {
    const std::string keysThatClose[] = {"x",     "6",     key::Enter, key::Escape,
                                         key::F1, key::Up, key::F9};
    const std::string menu = Snapshot(FreshMenu());
    for (const std::string& closing : keysThatClose) {
        SCOPED_TRACE(::testing::PrintToString(closing));
        AboutRun run;
        run.Open({closing});
        EXPECT_EQ(Snapshot(run.Screen()), menu);
    }
}

TEST_F(AboutScreenTest, F10InTheBoxEndsTheProgram) {
    keys.Type("6");
    keys.Press(key::F10);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(RowColours(Screen(), 8, 10, 12), "707070");
    EXPECT_EQ(RowText(Screen(), 8, 10, 12), "   ");
}

// The contact line is centred in its 60 columns whatever the setting holds, so the box's right edge
// stays in column 71; a control character in the setting shows as "?" and moves nothing.
TEST_F(AboutScreenTest, TheContactLineComesFromTheSetting) {
    struct Case {
        const char* Name;
        std::optional<std::string> Setting;
        std::string Line;  // columns 11 to 70 of row 14
    };
    const std::string address45 = "a-rather-long-mailbox-name@mail.example.co.uk";
    const std::string address70 =
        "an-address-of-seventy-characters-that-cannot-fit@mail.example.org.uk.x";
    // Unset or empty, the setting gives way to the build's contact.
    const std::string built = modes::ContactLine(modes::DefaultContact());
    const Case cases[] = {
        {"unset", std::nullopt, built},
        {"empty", "", built},
        {"short", "me@example.net", "            Please e-mail them to me@example.net            "},
        {"too long for the lead", address45, "   E-mail: " + address45 + "    "},
        {"too long for the line", address70, address70.substr(0, 60)},
        {"an escape sequence", "a\x1b[31mb@x.org",
         "            Please e-mail them to a?[31mb@x.org             "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ASSERT_EQ(test.Line.size(), 60u);
        ScopedEnvironment contact("VEKMC1_CONTACT", test.Setting ? test.Setting->c_str() : nullptr);
        AboutRun run;
        run.Open();
        EXPECT_EQ(RowText(run.Screen(), 14, 10, 71), "▌" + test.Line + "▐");
        EXPECT_EQ(RowText(run.Screen(), 15, 10, 71), "▌" + std::string(60, ' ') + "▐");
    }
}

}  // namespace
