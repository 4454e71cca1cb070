#include "support/scripted_console.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "console/code_page.h"
#include "program/start.h"
#include "shell/traps.h"

namespace testing_support {

namespace {

constexpr double FramesPerTick = FakeTone::SampleRate * 5.0 / 91.0;

std::string Ticks(std::int64_t frames) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(frames) / FramesPerTick);
    std::string ticks = text;
    ticks.erase(ticks.find_last_not_of('0') + 1);
    if (ticks.back() == '.') ticks.pop_back();
    return ticks;
}

void AppendUtf8(std::string& text, char32_t character) {
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (character >> 12));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::int64_t FrameAt(TimePoint when) {
    const auto nanoseconds = when.time_since_epoch().count();
    static_assert(FakeTone::SampleRate == 48000);
    return static_cast<std::int64_t>(nanoseconds) * 6 / 125'000;  // 48000 / 10^9
}

}  // namespace

ClockTick FakeClock::Elapsed() const {
    return std::chrono::duration_cast<ClockTick>(m_now.time_since_epoch());
}

void FakeClock::AdvanceTo(TimePoint when) {
    if (when <= m_now) return;
    if (when.time_since_epoch() > m_limit) throw ClockLimitReached{};
    m_now = when;
}

float FakeClock::SecondsSinceMidnight() const {
    const double elapsed = std::chrono::duration<double>(m_now.time_since_epoch()).count();
    const double seconds = std::fmod(m_timeOfDay + elapsed, 86400.0);
    return static_cast<float>(std::floor(seconds * 100.0) / 100.0);
}

void FakeKeys::Type(std::string_view text) {
    for (const char character : text) m_script.push_back({std::string(1, character), std::nullopt});
}

void FakeKeys::Press(const std::string& key) { m_script.push_back({key, std::nullopt}); }

void FakeKeys::PressAt(ClockTick when, const std::string& key) {
    m_script.push_back({key, TimePoint(std::chrono::duration_cast<TimePoint::duration>(when))});
}

std::string FakeKeys::Take(TimePoint now, bool keyWait) {
    if (m_script.empty()) return {};
    const ScriptedPress& next = m_script.front();
    if (next.At ? *next.At > now : !keyWait) return {};
    std::string key = next.Key;
    m_script.pop_front();
    return key;
}

std::optional<TimePoint> FakeKeys::NextTimedPress() const {
    if (m_script.empty() || !m_script.front().At) return std::nullopt;
    return m_script.front().At;
}

bool FakeKeys::NextWaitsForKeyWait() const { return !m_script.empty() && !m_script.front().At; }

void FakeTone::AdvanceTo(TimePoint when) {
    const std::int64_t frames = FrameAt(when) - m_queue.FramesConsumed();
    if (frames > 0) m_queue.Advance(frames, this);
}

bool FakeTone::Idle() const {
    const auto progress = m_queue.ReadProgress();
    return progress.FramesLeft == 0 && progress.NotesTaken == m_queue.NotesPushed();
}

void FakeTone::NoteStarted(std::int64_t frame, audio::QueuedNote note) {
    m_heard.push_back({frame, note.Frequency, note.Frames});
}

void FakeTone::NoteCut(std::int64_t frame) {
    if (m_heard.empty()) return;
    Heard& last = m_heard.back();
    last.Frames = frame - last.Start;
    last.Cut = true;
}

std::string FakeTone::Timeline() const {
    std::string timeline;
    std::int64_t expected = m_heard.empty() ? 0 : m_heard.front().Start;
    for (const Heard& note : m_heard) {
        if (!timeline.empty()) timeline += ' ';
        if (note.Start > expected) timeline += "~x" + Ticks(note.Start - expected) + ' ';
        timeline += std::to_string(note.Frequency) + "x" + Ticks(note.Frames);
        if (note.Cut) timeline += '!';
        expected = note.Start + note.Frames;
    }
    return timeline;
}

ScopedConsole::ScopedConsole(FakeClock& clock, FakeKeys& keys, FakeTone& tone)
    : m_clock(clock),
      m_keys(keys),
      m_tone(tone),
      m_tones(tone.Queue(), console::CurrentWaiter()),
      m_session(*this) {}

ScopedConsole::~ScopedConsole() = default;

std::string ScopedConsole::ReadKey() {
    if (m_readFailure) throw std::runtime_error(*std::exchange(m_readFailure, std::nullopt));
    if (m_pollCost.count() > 0) AdvanceTo(m_clock.Now() + m_pollCost);
    std::string key = m_keys.Take(m_clock.Now(), m_keyWaitArmed);
    if (!key.empty()) m_keyWaitArmed = false;
    return key;
}

void ScopedConsole::AdvanceTo(TimePoint when) {
    m_clock.AdvanceTo(when);
    m_tone.AdvanceTo(m_clock.Now());
}

void ScopedConsole::Drain() {
    const auto step = std::chrono::duration_cast<TimePoint::duration>(ClockTick(1.0f));
    while (!m_tone.Idle()) AdvanceTo(m_clock.Now() + step);
}

void ScopedConsole::Present(const console::Screen& screen) {
    ++m_presents;
    if (m_presentWatch) m_presentWatch(screen);
}

void ScopedConsole::WaitForData(int descriptor, TimePoint deadline) {
    pollfd ready{descriptor, POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0) return;
    TimePoint until = deadline;
    if (const auto press = m_keys.NextTimedPress()) until = std::min(until, *press);
    AdvanceTo(until);
}

void ScopedConsole::Wait(TimePoint deadline, console::WaitReason reason) {
    if (reason == console::WaitReason::Key) {
        if (m_keys.NextWaitsForKeyWait()) {
            m_keyWaitArmed = true;
            return;
        }
        if (m_keys.Empty()) {
            Drain();
            throw ScriptExhausted{};
        }
    }
    TimePoint until = deadline;
    if (const auto press = m_keys.NextTimedPress()) until = std::min(until, *press);
    AdvanceTo(until);
}

std::string RowText(const console::Screen& screen, int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column) {
        AppendUtf8(text, console::UnicodeGlyph(screen.At(row, column).Character));
    }
    return text;
}

std::string RowColours(const console::Screen& screen, int row, int from, int to) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string colours;
    for (int column = from; column <= to; ++column) {
        const console::Cell& cell = screen.At(row, column);
        colours += Hex[cell.Foreground];
        colours += Hex[cell.Background];
    }
    return colours;
}

std::string ScreenText(const console::Screen& screen) {
    std::string text;
    for (int row = 1; row <= console::ScreenRows; ++row) {
        std::string line = RowText(screen, row);
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    text += "cursor " + std::to_string(screen.CursorRow()) + "," +
            std::to_string(screen.CursorColumn()) +
            (screen.CursorVisible() ? " shown" : " hidden") + '\n';
    return text;
}

int RunProgram(std::string_view commandLine) { return RunToExit(commandLine).Status; }

shell::ProgramExit RunToExit(std::string_view commandLine) {
    try {
        program::Start(commandLine);
    } catch (const shell::ProgramExit& exit) {
        return exit;
    }
}

std::string Repeat(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

std::string ProgramRun::Inside(int row) {
    std::string text = RowText(Screen(), row, 2, 79);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace testing_support
