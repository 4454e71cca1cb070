#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "console/keyboard.h"
#include "console/tone_player.h"
#include "support/scripted_console.h"

namespace {

using console::FunctionKey;
using testing_support::ClockTick;
namespace key = testing_support::key;

// A device that only hands out keys, all at once.
class KeySource final : public console::Device {
public:
    std::deque<std::string> Keys;

    console::TimePoint Now() override { return {}; }
    float SecondsSinceMidnight() override { return 0.0f; }
    void Present(const console::Screen&) override {}
    std::string ReadKey() override {
        if (Keys.empty()) return {};
        std::string next = Keys.front();
        Keys.pop_front();
        return next;
    }
    void Wait(console::TimePoint, console::WaitReason) override {}
    void WaitForData(int, console::TimePoint) override {}
    void Bell() override {}
    console::TonePlayer& Tones() override { return m_tones; }

private:
    class NoTones final : public console::TonePlayer {
        void PlayNote(int, console::ClockTick) override {}
        void StopSound() override {}
    } m_tones;
};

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
        KeySource device;
        device.Keys.assign(test.Pressed.begin(), test.Pressed.end());
        console::Keyboard keyboard(device);
        keyboard.Pump();
        EXPECT_EQ(TakeKeys(keyboard), test.Keys);
        EXPECT_EQ(TakeFunctionKeys(keyboard), test.Captured);
    }
}

TEST(KeyboardTest, APressAfterTheFirstWasTakenCountsAgain) {
    KeySource device;
    console::Keyboard keyboard(device);
    device.Keys = {key::F9, key::F9};
    keyboard.Pump();
    EXPECT_EQ(TakeFunctionKeys(keyboard), std::vector<FunctionKey>{FunctionKey::F9});
    device.Keys = {key::F9};
    keyboard.Pump();
    EXPECT_EQ(TakeFunctionKeys(keyboard), std::vector<FunctionKey>{FunctionKey::F9});
}

TEST(KeyboardTest, AFullBufferStillCapturesF9) {
    KeySource device;
    console::Keyboard keyboard(device);
    for (std::size_t count = 0; count < console::Keyboard::BufferSize + 10; ++count) {
        device.Keys.push_back("k");
    }
    device.Keys.push_back(key::F9);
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
