#pragma once

#include <string_view>

namespace program {

// Start-up in its order: traps, the character set from the command line, colours, the
// settings, then the main menu. Never returns; the end comes as a ProgramExit.
[[noreturn]] void Start(std::string_view commandLine);

}  // namespace program
