#pragma once

#include <string>
#include <string_view>

namespace console {

// Creates or replaces the named file with one line: the text, then a carriage return and a
// line feed. A new file is written beside the old one and renamed over it, so a failed write
// never leaves a start file cut short. A link is followed. Fails with a program error when the
// file cannot be written, and when the name is taken by anything but a regular file.
void WriteStartFile(const std::string& name, std::string_view text);

}  // namespace console
