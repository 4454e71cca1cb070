#pragma once

#include <optional>
#include <string_view>

namespace program {

// Start-up in its order: traps, colours, settings, the character set from the command
// line, then the main menu. Never returns; the end comes as a ProgramExit.
[[noreturn]] void Start(std::string_view commandLine);

// The texts for --help and --version, which main prints without touching the terminal.
std::string_view HelpText();
std::string_view VersionText();
// The text to print when the command line is one of those two words alone, exactly as
// written; anything else is a character set.
std::optional<std::string_view> OptionText(std::string_view commandLine);

}  // namespace program
