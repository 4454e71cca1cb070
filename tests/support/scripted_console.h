#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/tone.h"
#include "audio/tone_queue.h"
#include "console/clock_tick.h"
#include "console/console.h"
#include "console/device.h"
#include "console/keys.h"
#include "shell/traps.h"

namespace testing_support {

using console::ClockTick;
using console::TimePoint;

// Thrown when the program waits for a key and the script has none left. Derives from
// nothing, so no handler in the program can catch it.
struct ScriptExhausted {};
// Thrown when virtual time passes its limit, so no test can hang.
struct ClockLimitReached {};

namespace key {
inline const std::string F1 = console::ExtendedKey(console::scan::F1);
inline const std::string F9 = console::ExtendedKey(console::scan::F9);
inline const std::string F10 = console::ExtendedKey(console::scan::F10);
inline const std::string Up = console::ExtendedKey(console::scan::Up);
inline const std::string Left = console::ExtendedKey(console::scan::Left);
inline const std::string Home = console::ExtendedKey(console::scan::Home);
inline const std::string Enter = "\r";
inline const std::string Escape = "\x1b";
inline const std::string Backspace = "\b";
}  // namespace key

// Virtual time: it moves only when the program blocks on the tone queue or waits for a key.
class FakeClock {
public:
    static constexpr auto DefaultLimit = std::chrono::hours(2);

    TimePoint Now() const { return m_now; }
    ClockTick Elapsed() const;
    void AdvanceTo(TimePoint when);
    void SetLimit(std::chrono::nanoseconds limit) { m_limit = limit; }
    // The time of day at virtual time zero, in seconds since midnight.
    void SetTimeOfDay(double seconds) { m_timeOfDay = seconds; }
    float SecondsSinceMidnight() const;

private:
    TimePoint m_now{};
    std::chrono::nanoseconds m_limit = DefaultLimit;
    double m_timeOfDay = 12 * 3600.0;
};

// The keys a test presses: either when the program next waits for a key, one per wait, or at
// a given virtual time, whatever the program is doing then.
class FakeKeys {
public:
    void Type(std::string_view text);  // each byte a key, each at a key wait
    void Press(const std::string& key);
    void PressAt(ClockTick when, const std::string& key);
    bool Empty() const { return m_script.empty(); }

    // For the scripted console.
    std::string Take(TimePoint now, bool keyWait);
    std::optional<TimePoint> NextTimedPress() const;
    bool NextWaitsForKeyWait() const;

private:
    struct ScriptedPress {
        std::string Key;
        std::optional<TimePoint> At;
    };
    std::deque<ScriptedPress> m_script;
};

// The tone queue played on the virtual clock, with the same room rule as a device, recording
// what is heard as a timeline.
class FakeTone final : public audio::ToneQueue::Listener {
public:
    static constexpr int SampleRate = 48000;

    struct Heard {
        std::int64_t Start;
        int Frequency;
        std::int64_t Frames;
        bool Cut = false;
    };

    // It consumes the queue sample by sample as the virtual clock moves: its block is one frame.
    FakeTone() : m_queue(SampleRate) { m_queue.NoteBlockFrames(1); }
    audio::ToneQueue& Queue() { return m_queue; }
    void AdvanceTo(TimePoint when);
    bool Idle() const;

    const std::vector<Heard>& Notes() const { return m_heard; }
    // "950x1 0x1 950x4 ..." in ticks; a stretch with no note shows as "~x<ticks>", a note cut
    // short by the end of the sound is marked "!".
    std::string Timeline() const;

    void NoteStarted(std::int64_t frame, audio::QueuedNote note) override;
    void NoteCut(std::int64_t frame) override;

private:
    audio::ToneQueue m_queue;
    std::vector<Heard> m_heard;
};

// The scripted console: the whole program runs against it, on the virtual clock. It is the
// one fake device: tests and fuzz targets that need a device at all use this one, so that a
// change to the device's interface is made in one place.
class ScopedConsole final : public console::Device {
public:
    ScopedConsole(FakeClock& clock, FakeKeys& keys, FakeTone& tone);
    ~ScopedConsole() override;

    console::Screen& TheScreen() { return m_session.Get().TheScreen(); }
    // The keyboard that takes keys in from this device; keys pressed at time zero are all
    // there at its first look, as a burst the terminal has already read.
    console::Keyboard& Keyboard() { return m_session.Get().Keys(); }
    int Bells() const { return m_bells; }
    int Presents() const { return m_presents; }
    void SetSignal(int signal) { m_signal = signal; }
    // Virtual time that each look at the keyboard costs; none unless a test asks. For work
    // that never waits, such as reading an endless file, so that timed presses come due.
    void SetPollCost(std::chrono::nanoseconds cost) { m_pollCost = cost; }
    // The next look at the keyboard fails as a library would, with a std::runtime_error.
    void FailNextRead(std::string what) { m_readFailure = std::move(what); }

    // console::Device
    TimePoint Now() override { return m_clock.Now(); }
    float SecondsSinceMidnight() override { return m_clock.SecondsSinceMidnight(); }
    void Present(const console::Screen& screen) override;
    // Called with the screen each time it is presented.
    void WhenPresented(std::function<void(const console::Screen&)> watch) {
        m_presentWatch = std::move(watch);
    }
    std::string ReadKey() override;
    void Wait(TimePoint deadline, console::WaitReason reason) override;
    // Returns at once when the descriptor has data; otherwise virtual time moves on, as in a
    // wait for a tone.
    void WaitForData(int descriptor, TimePoint deadline) override;
    void Bell() override { ++m_bells; }
    console::TonePlayer& Tones() override { return m_tones; }
    int PendingSignal() override { return m_signal; }

private:
    void AdvanceTo(TimePoint when);
    void Drain();

    FakeClock& m_clock;
    FakeKeys& m_keys;
    FakeTone& m_tone;
    audio::ToneService m_tones;
    bool m_keyWaitArmed = false;
    int m_bells = 0;
    int m_presents = 0;
    int m_signal = 0;
    std::chrono::nanoseconds m_pollCost{0};
    std::optional<std::string> m_readFailure;
    std::function<void(const console::Screen&)> m_presentWatch;
    console::Session m_session;
};

// The screen as 25 text rows (code page 437 shown as Unicode), then a line with the cursor.
std::string ScreenText(const console::Screen& screen);
// One row's text, columns from..to inclusive.
std::string RowText(const console::Screen& screen, int row, int from = 1, int to = 80);
// Each cell of a row as "fg/bg" digits, for colour checks: hex foreground, then background.
std::string RowColours(const console::Screen& screen, int row, int from = 1, int to = 80);

// Runs the whole program from start-up; gives the exit status when it ends.
int RunProgram(std::string_view commandLine = "");
// The same, keeping the whole exit, its report included.
shell::ProgramExit RunToExit(std::string_view commandLine = "");

// The text repeated, as for a run of cells in one colour pair.
std::string Repeat(std::string_view text, int times);

// The whole program on one virtual clock of its own. A test that starts the program afresh,
// or more than once, makes one of these for each run.
struct ProgramRun {
    FakeClock clock;
    FakeKeys keys;
    FakeTone tone;
    ScopedConsole console{clock, keys, tone};

    const console::Screen& Screen() { return console.TheScreen(); }
    // The text of a row inside the frame, trailing blanks dropped.
    std::string Inside(int row);
};

// A fixture with one run of the whole program.
class ProgramTest : public ::testing::Test, protected ProgramRun {};

}  // namespace testing_support
