#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "support/scripted_console.h"

namespace {

using console::FunctionKey;
using testing_support::ClockTick;
namespace key = testing_support::key;

// Keys the terminal has already read when the keyboard looks, all handed over at once.
void PressAll(testing_support::FakeKeys& keys, const std::vector<std::string>& pressed) {
    for (const std::string& each : pressed) keys.PressAt(ClockTick(0), each);
}

std::vector<std::string> TakeKeys(console::Keyboard& keyboard) {
    std::vector<std::string> keys;
    for (std::string next = keyboard.TakeKey(); !next.empty(); next = keyboard.TakeKey()) {
        keys.push_back(next);
    }
    return keys;
}

std::vector<FunctionKey> TakeFunctionKeys(console::Keyboard& keyboard) {
    std::vector<FunctionKey> keys;
    while (const std::optional<FunctionKey> next = keyboard.TakeFunctionKey()) {
        keys.push_back(*next);
    }
    return keys;
}

TEST(KeyboardTest, F9AndF10AreCapturedInOrderOnceEach) {
    struct Case {
        std::vector<std::string> Pressed;
        std::vector<std::string> Keys;
        std::vector<FunctionKey> Captured;
    };
    const Case cases[] = {
        {{"a", key::F9, "b"}, {"a", "b"}, {FunctionKey::F9}},
        {{key::F10, key::F9}, {}, {FunctionKey::F10, FunctionKey::F9}},
        {{key::F9, "x", key::F9, key::F10, key::F9, key::F10},
         {"x"},
         {FunctionKey::F9, FunctionKey::F10}},
        {{key::F1, key::Up, "\r"}, {key::F1, key::Up, "\r"}, {}},
    };
    for (const Case& test : cases) {
        testing_support::ProgramRun run;
        PressAll(run.keys, test.Pressed);
        console::Keyboard& keyboard = run.console.Keyboard();
        keyboard.Pump();
        EXPECT_EQ(TakeKeys(keyboard), test.Keys);
        EXPECT_EQ(TakeFunctionKeys(keyboard), test.Captured);
    }
}

TEST(KeyboardTest, APressAfterTheFirstWasTakenCountsAgain) {
    testing_support::ProgramRun run;
    console::Keyboard& keyboard = run.console.Keyboard();
    PressAll(run.keys, {key::F9, key::F9});
    keyboard.Pump();
    EXPECT_EQ(TakeFunctionKeys(keyboard), std::vector<FunctionKey>{FunctionKey::F9});
    PressAll(run.keys, {key::F9});
    keyboard.Pump();
    EXPECT_EQ(TakeFunctionKeys(keyboard), std::vector<FunctionKey>{FunctionKey::F9});
}

TEST(KeyboardTest, AFullBufferStillCapturesF9) {
    testing_support::ProgramRun run;
    console::Keyboard& keyboard = run.console.Keyboard();
    PressAll(run.keys, std::vector<std::string>(console::Keyboard::BufferSize + 10, "k"));
    PressAll(run.keys, {key::F9});
    keyboard.Pump();
    EXPECT_EQ(TakeKeys(keyboard).size(), console::Keyboard::BufferSize);
    EXPECT_EQ(TakeFunctionKeys(keyboard), std::vector<FunctionKey>{FunctionKey::F9});
}

TEST(KeyboardTest, PollKeyNeverWaitsAndNeverGivesF9OrF10) {
    testing_support::ProgramRun run;
    run.keys.PressAt(ClockTick(0), "a");
    run.keys.PressAt(ClockTick(0), key::F10);
    run.keys.PressAt(ClockTick(0), key::Home);
    run.keys.PressAt(ClockTick(0), key::F9);
    run.keys.PressAt(ClockTick(5), "late");
    EXPECT_EQ(console::PollKey(), "a");
    EXPECT_EQ(console::PollKey(), key::Home);
    EXPECT_EQ(console::PollKey(), "");
    EXPECT_EQ(run.clock.Now(), console::TimePoint{});
    EXPECT_EQ(console::TakeFunctionKey(), FunctionKey::F10);
    EXPECT_EQ(console::TakeFunctionKey(), FunctionKey::F9);
    EXPECT_EQ(console::TakeFunctionKey(), std::nullopt);
}

}  // namespace
