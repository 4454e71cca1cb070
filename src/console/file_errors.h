#pragma once

#include <string>
#include <string_view>

namespace console {

// The error number for a failed open or write of a named file, from the system's reason.
int ErrorNumberForOpen(int systemError, const std::string& name);
int ErrorNumberForWrite(int systemError);

// What a file name looks like in a message: control characters escaped, so a name never acts
// on the terminal it is printed on.
std::string Printable(std::string_view text);

// "cannot open 'NAME': REASON"
std::string Cause(std::string_view what, const std::string& name, int systemError);

}  // namespace console
