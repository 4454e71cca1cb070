#include "console/console.h"

#include <cassert>
#include <utility>
#include <vector>

#include "console/device.h"
#include "console/field_entry.h"
#include "console/keys.h"
#include "console/program_error.h"
#include "console/signals.h"

namespace console {

namespace {

Console* g_console = nullptr;
StepHook g_stepHook = nullptr;
constexpr auto LongestKeyWait = std::chrono::seconds(1);
constexpr auto LongestDataWait = std::chrono::milliseconds(50);

// Runs one console operation between two step boundaries.
template <class Operation>
auto Step(Operation&& operation) {
    StepBoundary();
    if constexpr (std::is_void_v<decltype(operation())>) {
        operation();
        Current().ForwardBells();
        StepBoundary();
    } else {
        auto result = operation();
        Current().ForwardBells();
        StepBoundary();
        return result;
    }
}

}  // namespace

Console::Console(Device& device) : m_device(device), m_keyboard(device) {}

void Console::ForwardBells() {
    if (m_screen.TakeBells() > 0) m_device.Bell();
}

TonePlayer& Console::Tone() { return m_device.Tones(); }

TimePoint Console::Now() { return m_device.Now(); }

void Console::WaitUntil(TimePoint deadline, WaitReason reason) {
    m_device.Present(m_screen);
    m_device.Wait(deadline, reason);
    ThrowIfSignalled(m_device);
    m_keyboard.Pump();
}

void Console::AwaitKey() { WaitUntil(m_device.Now() + LongestKeyWait, WaitReason::Key); }

void Console::AwaitData(int descriptor) {
    m_device.Present(m_screen);
    m_device.WaitForData(descriptor, m_device.Now() + LongestDataWait);
    ThrowIfSignalled(m_device);
    m_keyboard.Pump();
}

std::string Console::NextFieldKey() {
    for (;;) {
        m_keyboard.Pump();
        if (std::string key = m_keyboard.TakeKey(); !key.empty()) return key;
        AwaitKey();
    }
}

std::string Console::ReadField() {
    struct Typed {
        int Index;                // the cell the character started in
        std::uint64_t ScrollsAt;  // the screen's scroll count then
    };
    for (;;) {
        std::string line;
        std::vector<Typed> typed;
        auto eraseFrom = [&](std::size_t count) {
            const Typed first = typed[typed.size() - count];
            const auto scrolled = static_cast<int>(m_screen.Scrolls() - first.ScrollsAt);
            const int start = std::max(0, first.Index - scrolled * ScreenColumns);
            const int end = m_screen.CursorIndex();
            m_screen.MoveCursor(start / ScreenColumns + 1, start % ScreenColumns + 1);
            for (int cell = start; cell < end; ++cell) m_screen.Write(' ');
            m_screen.MoveCursor(start / ScreenColumns + 1, start % ScreenColumns + 1);
            typed.resize(typed.size() - count);
            line.resize(line.size() - count);
        };
        for (;;) {
            const std::string key = NextFieldKey();
            if (key.size() != 1) continue;  // extended keys do not edit
            const auto code = static_cast<unsigned char>(key[0]);
            if (code == Enter) break;
            if (code == Backspace) {
                if (!line.empty()) eraseFrom(1);
            } else if (code == Escape) {
                if (!line.empty()) eraseFrom(line.size());
            } else if (code == Tab || (code >= 32 && code != 127)) {
                if (line.size() >= FieldLength) {
                    m_device.Bell();
                    continue;
                }
                typed.push_back({m_screen.CursorIndex(), m_screen.Scrolls()});
                m_screen.Write(code);
                ForwardBells();
                line.push_back(static_cast<char>(code));
            }
        }
        if (std::optional<std::string> field = ParseField(line)) return *field;
        m_screen.LineEnd();
        m_screen.Write("Redo from start");
        m_screen.LineEnd();
    }
}

Session::Session(Device& device)
    : m_console(std::make_unique<Console>(device)), m_previous(std::exchange(g_console, nullptr)) {
    g_console = m_console.get();
}

Session::~Session() { g_console = m_previous; }

Console& Current() {
    assert(g_console != nullptr && "no console session");
    return *g_console;
}

Waiter& CurrentWaiter() {
    class Forwarder final : public Waiter {
    public:
        TimePoint Now() override { return Current().Now(); }
        void WaitUntil(TimePoint deadline, WaitReason reason) override {
            Current().WaitUntil(deadline, reason);
        }
    };
    static Forwarder forwarder;
    return forwarder;
}

void SetStepHook(StepHook hook) { g_stepHook = hook; }

void StepBoundary() {
    ThrowIfSignalled(Current().TheDevice());
    if (g_stepHook != nullptr) g_stepHook();
}

void SetColours(int foreground, int background) {
    Step([&] {
        if (!Current().TheScreen().SetColours(foreground, background)) {
            Fail(IllegalFunctionCall,
                 "colours " + std::to_string(foreground) + " on " + std::to_string(background));
        }
    });
}

void MoveCursor(int row, int column) {
    Step([&] {
        if (!Current().TheScreen().MoveCursor(row, column)) {
            Fail(IllegalFunctionCall, "the cursor moved to row " + std::to_string(row) +
                                          ", column " + std::to_string(column));
        }
    });
}

void MoveCursor(int row, int column, int visibility) {
    Step([&] {
        Screen& screen = Current().TheScreen();
        if ((visibility != 0 && visibility != 1) || !screen.MoveCursor(row, column)) {
            Fail(IllegalFunctionCall, "the cursor moved to row " + std::to_string(row) +
                                          ", column " + std::to_string(column));
        }
        screen.SetCursorVisible(visibility == 1);
    });
}

void WriteText(std::string_view text) {
    Step([&] { Current().TheScreen().Write(text); });
}

void WriteLine(std::string_view text) {
    Step([&] {
        Screen& screen = Current().TheScreen();
        screen.Write(text);
        screen.LineEnd();
    });
}

void WriteGlyphLine(std::string_view text) {
    Step([&] {
        Screen& screen = Current().TheScreen();
        for (const char character : text) screen.WriteGlyph(static_cast<unsigned char>(character));
        screen.LineEnd();
    });
}

void WriteNumber(long long value) {
    Step([&] {
        const std::string digits =
            std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value));
        Screen& screen = Current().TheScreen();
        screen.Write(value < 0 ? '-' : ' ');
        screen.Write(digits);
        screen.Write(' ');
    });
}

void ClearScreen() {
    Step([] { Current().TheScreen().Clear(); });
}

int CursorRow() {
    return Step([] { return Current().TheScreen().CursorRow(); });
}

int CursorColumn() {
    return Step([] { return Current().TheScreen().CursorColumn(); });
}

std::string PollKey() {
    return Step([] {
        Keyboard& keyboard = Current().Keys();
        keyboard.Pump();
        return keyboard.TakeKey();
    });
}

void AwaitKey() {
    Step([] { Current().AwaitKey(); });
}

void AwaitData(int descriptor) {
    Step([&] { Current().AwaitData(descriptor); });
}

std::string ReadField() {
    return Step([] { return Current().ReadField(); });
}

void Rest(std::chrono::milliseconds length) {
    Step([&] {
        Console& console = Current();
        console.WaitUntil(console.Now() + length, WaitReason::Rest);
    });
}

void PlayNote(int frequency, ClockTick duration) {
    Step([&] { Current().Tone().PlayNote(frequency, duration); });
}

void StopSound() {
    Step([] { Current().Tone().StopSound(); });
}

float SecondsSinceMidnight() {
    return Step([] { return Current().TheDevice().SecondsSinceMidnight(); });
}

void PumpKeys() { Current().Keys().Pump(); }

std::optional<FunctionKey> TakeFunctionKey() { return Current().Keys().TakeFunctionKey(); }

void DropKeysTypedBeforeF9() { Current().Keys().DropKeysTypedBeforeF9(); }

}  // namespace console
