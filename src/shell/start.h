#pragma once

#include <string_view>

namespace shell {

// Start-up in its order: traps, colours, settings, the character set from the command
// line, then the main menu. Never returns; the end comes as a ProgramExit.
[[noreturn]] void Start(std::string_view commandLine);

// The texts for --help and --version, which main prints without touching the terminal.
std::string_view HelpText();
std::string_view VersionText();

}  // namespace shell
