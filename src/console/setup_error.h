#pragma once

#include <string>

namespace console {

// The program cannot start as asked (no terminal, an unusable terminal type, an audio setting
// it does not understand). Raised before the screen is taken over; main prints the message
// and exits with status 2.
struct SetupError {
    std::string Message;
};

inline constexpr int SetupFailureStatus = 2;

}  // namespace console
