#pragma once

#include <string>

#include "console/program_error.h"

namespace shell {

// The three things that unwind; none derives from std::exception, so no handler written for
// a library error can swallow them.
struct MenuReturn {};  // F9, or a missing file: caught by the main menu's loop
struct ProgramExit {   // F10, Q, or a fatal error: caught by main
    int Status;
    std::string Report;  // one line for standard error once the terminal is restored
};
using console::ProgramError;

// Start-up's part: attaches F9 to ReturnToMenu and F10 to QuitProgram, and switches both on.
void InstallTraps();

// The step-boundary check. May not return: acts on a waiting F9 or F10, the earlier first.
void PollEvents();
// Switches the F9 trap on; it stays on for the whole run, so this leaves it on.
void ArmMenuKey();
[[noreturn]] void ReturnToMenu();
// Light grey on black, rows 1 to 24 cleared, the sound stopped, then the end.
[[noreturn]] void QuitProgram(int status = 0, std::string report = {});

// Marks a scope in which PollEvents acts on nothing (the error handler and the quit itself).
class ScopedTrapSilence {
public:
    ScopedTrapSilence();
    ~ScopedTrapSilence();
    ScopedTrapSilence(const ScopedTrapSilence&) = delete;
    ScopedTrapSilence& operator=(const ScopedTrapSilence&) = delete;

private:
    bool m_old;
};

}  // namespace shell
