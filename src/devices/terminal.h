#pragma once

#include <array>
#include <memory>
#include <string>

#include "console/device.h"
#include "console/screen.h"

namespace console {
struct ChangedRun;
}

namespace devices {

class SignalWatch;
class CrashRestore;

// Where the program draws. A session of its own draws on the terminal's alternate screen, as
// a full-screen program does, so that the terminal shows what it showed before once it ends;
// the trainer draws on the normal screen, where its final screen stays after it ends.
enum class ScreenUse { Alternate, Normal };

// The real terminal, through ncursesw. Built in two stages: the constructor only checks that
// there is a usable terminal (raising SetupError otherwise), TakeOver switches it to the
// program's mode. The terminal is restored on every way out, by Restore or the destructor.
class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void TakeOver(ScreenUse use = ScreenUse::Alternate);
    // On the normal screen, leaves the screen as the program left it (the final screen, when
    // given, is shown again where ncurses' own ending would blank it); with the cursor sent
    // home, the shell's prompt comes at row 1, as after a quit, otherwise below what the
    // program showed. On the alternate screen nothing is drawn once it is left, whatever the
    // arguments: the terminal shows what it showed before the program.
    void Restore(const console::Screen* finalScreen, bool cursorHome) noexcept;

    void Present(const console::Screen& screen);
    std::string ReadKey();
    // Until a key may be ready, a signal came, the deadline passed, or the other descriptor,
    // when given, has data.
    void Wait(console::TimePoint deadline, int otherDescriptor = -1);
    void Bell();
    int PendingSignal() const;
    // Ctrl-Z came: true once. The caller readies what must not be cut by the stop (the sound),
    // then calls StopHere.
    bool TakeStopRequest();
    // Gives the terminal back to the shell and stops the process, as Ctrl-Z's default would;
    // returns once it is continued, the terminal taken over again and the screen painted.
    void StopHere();

private:
    struct State;
    void Resize();
    void Resume();
    void TakeSignalledChanges();
    void ShowSizeNotice();
    bool LargeEnough() const;
    void DrawRun(const console::Screen& screen, const console::ChangedRun& run);
    void RedrawBottomRow(const console::Screen& screen) noexcept;
    void StayOnTheNormalScreen();
    void KeepCrashBytes();

    std::unique_ptr<State> m_state;
    std::unique_ptr<SignalWatch> m_signals;
    std::unique_ptr<CrashRestore> m_crashRestore;
};

}  // namespace devices
