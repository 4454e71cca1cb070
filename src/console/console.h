#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock_tick.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/tone_player.h"
#include "console/waiter.h"

namespace console {

class Device;

// The console the program talks to: the screen model and the keyboard over one device, with
// the device's tones. Installed for the whole run by a Session; the free functions below use it.
class Console final : public Waiter {
public:
    explicit Console(Device& device);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Device& TheDevice() { return m_device; }
    Screen& TheScreen() { return m_screen; }
    Keyboard& Keys() { return m_keyboard; }
    TonePlayer& Tone();

    void ForwardBells();
    TimePoint Now() override;
    // Shows the screen, sleeps until a key may be ready or the deadline passes, then takes the
    // keys in. Raises Interrupted for a terminating signal.
    void WaitUntil(TimePoint deadline, WaitReason reason) override;
    // Waits for a key for at most a second.
    void AwaitKey();
    // Shows the screen and waits a short while for data on the descriptor or for a key.
    void AwaitData(int descriptor);
    std::string ReadField();

private:
    std::string NextFieldKey();

    Device& m_device;
    Screen m_screen;
    Keyboard m_keyboard;
};

class Session {
public:
    explicit Session(Device& device);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Console& Get() { return *m_console; }

private:
    std::unique_ptr<Console> m_console;
    Console* m_previous;
};

Console& Current();
// A waiter that stands for whichever console is current when it waits: for the tone service,
// which is built with the device, before the console.
Waiter& CurrentWaiter();

// What runs at every step boundary: the shell installs its trap check here.
using StepHook = void (*)();
void SetStepHook(StepHook hook);
// Checks for a terminating signal, then runs the hook. May not return: acts on F9/F10.
void StepBoundary();

// The program's console operations. Each passes a step boundary just before it starts and
// just after it ends, never in the middle.
void SetColours(int foreground, int background);
void MoveCursor(int row, int column);
void MoveCursor(int row, int column, int visibility);  // 1 shows the cursor, 0 hides it
void WriteText(std::string_view text);
void WriteLine(std::string_view text);
// Like WriteLine, but every byte shows as its glyph: a form feed or a bell in a file stays a
// character of the page.
void WriteGlyphLine(std::string_view text);
void WriteNumber(long long value);  // sign position, digits, one blank
void ClearScreen();
int CursorRow();
int CursorColumn();
std::string PollKey();  // never waits; empty when no key is ready
void AwaitKey();        // for key loops, between polls: the program never spins
// For a file whose data is slow to come: one step, the screen shown while it waits.
void AwaitData(int descriptor);
// The field entry: one step, with no boundary inside, so F9 and F10 pressed while typing
// act right after Enter.
std::string ReadField();
// For work that finds nothing to do for long (an endless device of NUL bytes): one step that
// shows the screen and rests for the given time, or until a key comes.
void Rest(std::chrono::milliseconds length);
void PlayNote(int frequency, ClockTick duration);
void StopSound();
float SecondsSinceMidnight();

// For the trap check itself: no step boundary.
void PumpKeys();
std::optional<FunctionKey> TakeFunctionKey();
void DropKeysTypedBeforeF9();

}  // namespace console
