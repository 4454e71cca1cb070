#pragma once

namespace console {

class Device;

// A terminating signal ends the program cleanly: unwinds to main, which restores the terminal
// and exits with 128 + the signal's number. Not a std::exception, like every unwinding type.
struct Interrupted {
    int Signal;
};

void ThrowIfSignalled(Device& device);

}  // namespace console
