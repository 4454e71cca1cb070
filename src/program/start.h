#pragma once

#include <string_view>

namespace program {

// Start-up in its order: traps, colours, settings, the character set from the command
// line, then the main menu. Never returns; the end comes as a ProgramExit.
[[noreturn]] void Start(std::string_view commandLine);

}  // namespace program
