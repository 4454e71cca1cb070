#include <gtest/gtest.h>

#include "morse/sender.h"
#include "shell/traps.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

struct SenderRun {
    FakeClock clock;
    FakeKeys keys;
    FakeTone tone;
    ScopedConsole console{clock, keys, tone};

    SenderRun() { shell::InstallTraps(); }

    // Sends the text, then a half-tick marker so the timeline shows where the sender stopped.
    std::string Send(std::string text, float count = 1.0f) {
        morse::SendMorse(text, count);
        console::PlayNote(0, ClockTick(0.5f));
        EXPECT_THROW(console::AwaitKey(), ScriptExhausted);  // plays the queue out
        return text;
    }
};

TEST(SenderTest, TimelinesOfSingleCharacters) {
    struct Case {
        std::string Text;
        float Count;
        std::string Upper;
        std::string Timeline;
    };
    const Case cases[] = {
        {"e", 1, "E", "950x1 0x1 0x0.5"},
        {"a", 0, "A", "0x0.5"},
        {"T", 2, "T", "950x4 0x1 950x4 0x1 0x0.5"},
        {"T", 2.5f, "T", "950x4 0x1 950x4 0x1 0x0.5"},
        {"0", 1, "0", "950x4 0x1 950x4 0x1 950x4 0x1 950x4 0x1 950x4 0x1 0x0.5"},
        {" ", 1, " ", "0x0.5"},
        {"?", 1, "?", "0x0.5"},
        {"AB", 1, "AB", "0x0.5"},
        {"", 1, "", "0x0.5"},
        {std::string("\0h", 2), 1, std::string("\0H", 2), "0x0.5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text);
        SenderRun run;
        EXPECT_EQ(run.Send(test.Text, test.Count), test.Upper);
        EXPECT_EQ(run.tone.Timeline(), test.Timeline);
    }
}

}  // namespace
