#include <gtest/gtest.h>

#include <string>

#include "shell/settings.h"
#include "shell/traps.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

const std::string MissingFolderFile = "/vekmc1-no-such-folder/lesson.txt";

using ErrorTest = ProgramTest;

// A file in a folder that does not exist is not error 53, so it is fatal. The message goes
// where the cursor stood after the entry (just after the name) in the colours in force, and
// waits for a key.
TEST_F(ErrorTest, AFatalErrorShowsItsMessageAndWaits) {
    keys.Type("3" + MissingFolderFile + "\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(Screen()),
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║                    File Reader                                               ║\n"
              "║                                                                              ║\n"
              "║Enter full name, (and path if needed), of file to load :                      ║\n"
              "║/vekmc1-no-such-folder/lesson.txtLooks like I've encountered an unexpected erro\n"
              "r. Bye                                                                         ║\n"
              "Press any key to continue                                                      ║\n"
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
              "║                                                                              ║\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              "cursor 8,1 shown\n");
    EXPECT_EQ(RowColours(Screen(), 5, 35, 36), "b1b1");
}

// F9 and F10 were swallowed at the fatal message's prompt, so that only another key ended
// it: the traps are silent there and the keys never reach key reading. The prompt now takes
// them as keys too, and each ends the program the fatal way, with its status and report.
TEST(FatalPromptTest, F9F10OrAnyKeyEndsTheProgramWithFailureAndAReport) {
    for (const std::string& pressed : {key::F9, key::F10, std::string("x")}) {
        SCOPED_TRACE(pressed);
        ProgramRun run;
        run.keys.Type("3" + MissingFolderFile + "\r");
        run.keys.Press(pressed);
        const shell::ProgramExit exit = RunToExit();
        EXPECT_EQ(exit.Status, 1);
        EXPECT_NE(exit.Report.find("error 76"), std::string::npos) << exit.Report;
        EXPECT_NE(exit.Report.find(MissingFolderFile), std::string::npos) << exit.Report;
        EXPECT_EQ(exit.Report.find('\n'), std::string::npos) << exit.Report;
        EXPECT_EQ(RowText(run.Screen(), 6), std::string(80, ' '));
        EXPECT_EQ(RowColours(run.Screen(), 6, 1, 2), "7070");
    }
}

// Error 53 is told apart: no message, the menu afresh, and the traps still act afterwards.
TEST_F(ErrorTest, AMissingFileReturnsToTheMenuSilently) {
    const std::string missing = ::testing::TempDir() + "vekmc1-missing-lesson.txt";
    keys.Type("3" + missing + "\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(RowText(Screen(), 2, 22, 56), "Welcome To Vek's Morse-Code Program");
    EXPECT_EQ(ScreenText(Screen()).find("error"), std::string::npos) << ScreenText(Screen());
    EXPECT_EQ(Screen().CursorRow(), 12);
    EXPECT_EQ(Screen().CursorColumn(), 24);
    EXPECT_EQ(tone.Timeline(), "");
}

TEST_F(ErrorTest, TwoMissingFilesThenF9AndF10StillWork) {
    const std::string missing = ::testing::TempDir() + "vekmc1-missing-lesson.txt";
    keys.Type("3" + missing + "\r3" + missing + "\r1");
    keys.Press(key::F9);
    keys.Press(key::F10);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(RowColours(Screen(), 1, 1, 2), "7070");
}

}  // namespace
