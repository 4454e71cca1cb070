#pragma once

#include <string>

namespace shell {

// Receives every failure. A missing file (53) returns quietly so the main menu starts afresh;
// any other number shows the fatal message, waits for a key that is not F9 or F10, and ends
// the program with a failure status and a one-line report for standard error.
void HandleError(int number, const std::string& cause = {});

}  // namespace shell
