#pragma once

namespace console {

class Device;

// A terminating signal ends the program cleanly: unwinds to main, which restores the terminal
// and then ends by the same signal (EndBySignal). Not a std::exception, like every unwinding
// type.
struct Interrupted {
    int Signal;
};

void ThrowIfSignalled(Device& device);

// Ends the program by the signal, its action set back to the default first, so that the parent
// sees how it ended: a shell's loop stops at a Ctrl-C as it does for any other program. For
// the program's very end, once the terminal is restored and every file closed.
[[noreturn]] void EndBySignal(int signal);

}  // namespace console
