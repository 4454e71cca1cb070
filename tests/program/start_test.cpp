#include <gtest/gtest.h>

#include <string>

#include "support/scripted_console.h"

namespace {

using namespace testing_support;

// A library's own error (a std::exception) raised while the start values are set used to
// pass start-up's catch ladder by: the program ended without the fatal message or its report.
TEST(StartTest, ALibraryErrorDuringStartUpGetsTheFatalMessage) {
    {
        ProgramRun run;
        run.console.FailNextRead("terminal read failed");
        EXPECT_THROW(RunProgram(), ScriptExhausted);  // in the message's key wait
        EXPECT_EQ(RowText(run.Screen(), 1, 1, 52),
                  "Looks like I've encountered an unexpected error. Bye");
        EXPECT_EQ(RowText(run.Screen(), 2, 1, 25), "Press any key to continue");
    }
    ProgramRun run;
    run.console.FailNextRead("terminal read failed");
    run.keys.Type("x");
    const shell::ProgramExit exit = RunToExit();
    EXPECT_EQ(exit.Status, 1);
    EXPECT_EQ(exit.Report, "vekmc1: error 51 (unexpected error): terminal read failed");
}

}  // namespace
