#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "shell/traps.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

class TrapTest : public ProgramTest {
protected:
    bool ShowsTheMenu() {
        return RowText(Screen(), 2, 22, 56) == "Welcome To Vek's Morse-Code Program" &&
               RowText(Screen(), 12, 2, 25) == "What is your choice? [ ]" &&
               Screen().CursorRow() == 12 && Screen().CursorColumn() == 24;
    }
};

std::size_t OpenFiles() {
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// What each PollEvents call does with the presses already captured, until nothing waits.
std::string ActionsFor(const std::vector<std::string>& presses) {
    ProgramRun run;
    shell::InstallTraps();
    for (const std::string& press : presses) run.keys.PressAt(ClockTick(0), press);
    std::string actions;
    for (int call = 0; call < 4; ++call) {
        try {
            shell::PollEvents();
            break;
        } catch (const shell::MenuReturn&) {
            actions += "menu ";
        } catch (const shell::ProgramExit&) {
            actions += "quit ";
        }
    }
    return actions;
}

TEST(PollEventsTest, ActsOnWaitingPressesInTheOrderMadeAndOnceEach) {
    struct Case {
        std::vector<std::string> Presses;
        std::string Actions;
    };
    const Case cases[] = {
        {{}, ""},
        {{key::F9}, "menu "},
        {{key::F9, key::F10}, "menu quit "},
        {{key::F10, key::F9}, "quit menu "},
        {{key::F9, key::F9}, "menu "},
        {{key::F9, key::F10, key::F9, key::F10}, "menu quit "},
        {{"x", key::F10, "y"}, "quit "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Actions);
        EXPECT_EQ(ActionsFor(test.Presses), test.Actions);
    }
}

// The field entry is one step: an F9 typed into it is taken in but acted on only after Enter,
// before the sentence is used. Acting on it at once would hand the C to the menu instead.
TEST_F(TrapTest, F9DuringAFieldEntryActsRightAfterEnter) {
    keys.Type("2E");
    keys.Press(key::F9);
    keys.Type("C\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_TRUE(ShowsTheMenu()) << ScreenText(Screen());
    EXPECT_EQ(tone.Timeline(), "");
    EXPECT_EQ(shell::CurrentSettings().CharacterGap.count(), 18.2f);
}

TEST_F(TrapTest, F10DuringAFieldEntryEndsTheProgramRightAfterEnter) {
    keys.Type("2E");
    keys.Press(key::F10);
    keys.Type("C\r");
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(tone.Timeline(), "");
    EXPECT_EQ(RowColours(Screen(), 12, 1, 2), "7070");
}

// F9 pressed at tick 3, while the second dash of the 0 waits for room: that dash is still
// queued and sounds, then the sender goes no further and the file is closed on the way out.
TEST_F(TrapTest, F9DuringAToneWaitActsOnceTheNoteIsAcceptedAndClosesTheFile) {
    const std::string name = ::testing::TempDir() + "vekmc1_trap_zero.txt";
    std::ofstream(name, std::ios::binary) << "0\r\n";
    const std::size_t openBefore = OpenFiles();
    keys.Type("3" + name + "\r");
    keys.PressAt(ClockTick(3), key::F9);
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_TRUE(ShowsTheMenu()) << ScreenText(Screen());
    EXPECT_EQ(tone.Timeline(), "950x4 0x1 950x4");
    EXPECT_EQ(OpenFiles(), openBefore);
    std::filesystem::remove(name);
}

// Keys typed ahead survived F9: a paste in character learning, then F9, brought the menu, and
// then the paste's 3 opened the file reader and the rest of it filled its field. F9's return
// to the menu now drops the keys typed before it; a key typed after it (here the 6) is the
// menu's.
TEST_F(TrapTest, F9DropsTheKeysTypedBeforeItAndKeepsThoseTypedAfter) {
    keys.Type("1");
    for (const char typed : "3abcdefghijklmnopqrstuvwxyz" + std::string(150, 'e')) {
        keys.PressAt(ClockTick(1), std::string(1, typed));
    }
    keys.PressAt(ClockTick(1), key::F9);
    keys.PressAt(ClockTick(1), "6");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_NE(ScreenText(Screen()).find("Please e-mail them to"), std::string::npos)
        << ScreenText(Screen());
}

TEST_F(TrapTest, F9InOneModeThenInAnotherBringsTheMenuBackBothTimes) {
    keys.Type("1");
    keys.Press(key::F9);
    keys.Type("4");
    keys.Press(key::F9);
    keys.Type("e");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_TRUE(ShowsTheMenu()) << ScreenText(Screen());
    EXPECT_EQ(RowColours(Screen(), 20, 10, 11), "e4e4");  // the e acted: level 5
}

// Ten 0's take 250 ticks and more. F10 at tick 40 comes in the gap after the first 0, while
// the second 0's first dash waits for room; the dash is accepted, then the end of the program
// drops it, so nothing more is heard however long the sound device goes on.
TEST_F(TrapTest, F10DuringALongTransmissionStopsTheSoundAndClearsTheScreen) {
    keys.Type("20000000000\r");
    keys.PressAt(ClockTick(40), key::F10);
    EXPECT_EQ(RunProgram(), 0);
    tone.AdvanceTo(clock.Now() + std::chrono::seconds(20));
    // The gap is cut in its last moment, and the second 0's dash never sounds.
    const std::string timeline = tone.Timeline();
    EXPECT_EQ(timeline.substr(0, 52), "950x4 0x1 950x4 0x1 950x4 0x1 950x4 0x1 950x4 0x1 0x");
    ASSERT_EQ(tone.Notes().size(), 11u) << timeline;
    EXPECT_TRUE(tone.Notes().back().Cut) << timeline;
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(RowText(Screen(), row), std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(RowColours(Screen(), row, 1, 3), "707070") << "row " << row;
    }
    EXPECT_EQ(RowText(Screen(), 25, 1, 3), "╚══");
    EXPECT_EQ(RowText(Screen(), 25, 79, 80), "═╝");
}

}  // namespace
