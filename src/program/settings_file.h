#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace program {

// One line of the settings file that sets an option: "pitch = 700", or the bare name of an
// option that takes no value ("calls"). Each names a long option of the command line without
// its dashes, and is read by the same table.
struct Setting {
    std::string Name;
    std::optional<std::string> Value;  // empty for a bare name
    int Line = 0;                      // counted from 1, for the messages; 0 when not from a file
};

// The settings file: VEKMC1_CONFIG, else $XDG_CONFIG_HOME/vekmc1/config, else
// ~/.config/vekmc1/config; a relative XDG_CONFIG_HOME or HOME is ignored, as the base
// directory rules say. Empty when none of them can be worked out (no home folder).
std::filesystem::path SettingsFileFrom(const char* config, const char* configHome,
                                       const char* home);
std::filesystem::path SettingsFile();  // from the environment

// The file's text; empty when there is no such file. Raises SetupError naming the file when it
// is a folder, a named pipe or anything but a regular file, or cannot be read: it is opened
// without blocking, so a pipe with no writer never holds the program up.
std::string ReadSettingsText(const std::filesystem::path& file);

// The settings of the text's lines, in order. A line whose first character that is not a blank
// is "#" is a comment; blank lines and comments set nothing. Raises SetupError naming the file
// and the line for a line that is not "name = value" or a bare name, or that names an option
// already set on an earlier line.
std::vector<Setting> ParseSettings(std::string_view text, const std::filesystem::path& file);

// "the settings file 'FILE', line 3: ", the start of a message about that line.
std::string SettingsLinePlace(const std::filesystem::path& file, int line);

// The text with each setting written in place of the line of its name, or appended when it
// has none, and the lines of the names to drop taken out. Every other line, comments
// included, stays as it was.
std::string WithSettings(std::string_view text, const std::vector<Setting>& written,
                         const std::vector<std::string>& dropped);

// Writes the file whole, making its folder as needed: until it is in place the older file
// stays as it was. Gives the reason when it could not, empty when it did.
std::string SaveSettingsFile(const std::filesystem::path& file, std::string_view text);

}  // namespace program
