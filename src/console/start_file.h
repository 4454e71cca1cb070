#pragma once

#include <string>
#include <string_view>

namespace console {

// Creates or replaces the named file with one line: the text, then a carriage return and a
// line feed. The file is put in place only once it is whole (see WholeFile), so a failed write
// never leaves a start file cut short; a link is written through to where it points. Fails
// with a program error when the file cannot be written, when the name is taken by anything but
// a regular file, and when its links go round in a loop.
void WriteStartFile(const std::string& name, std::string_view text);

}  // namespace console
