#include <gtest/gtest.h>

#include <string>

#include "practice/session.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;

// Regression: a set of one character made every group the same five characters without a
// word. The start screen now says so, under its prompt, where the groups then go.
TEST(OneCharacterSetTest, TheStartScreenSaysEveryGroupIsTheSame) {
    struct Case {
        const char* Set;
        int GroupSize;
        std::string Row7;
    };
    const Case cases[] = {
        {"K", 5, " Only K is practised, so every group is KKKKK."},
        {"7", 3, " Only 7 is practised, so every group is 777."},
        {"KM", 5, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Set);
        const TemporaryFolder folder("vekmc1-practice-");
        ProgramRun run;
        practice::PracticeRequest request;
        request.Set = test.Set;
        request.GroupSize = test.GroupSize;
        request.ProgressFolder = folder / "state";
        EXPECT_THROW(practice::RunPractice(request), ScriptExhausted);  // at the start prompt
        EXPECT_EQ(run.Inside(6), " Press any key to start...");
        EXPECT_EQ(run.Inside(7), test.Row7);
        EXPECT_EQ(run.Screen().CursorRow(), 6);
        EXPECT_EQ(run.Screen().CursorColumn(), 28);
    }
}

}  // namespace
