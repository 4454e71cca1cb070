#pragma once

#include <string>
#include <string_view>

namespace console {

// The error number for a failed open or write of a named file, from the system's reason.
int ErrorNumberForOpen(int systemError, const std::string& name);
int ErrorNumberForWrite(int systemError);

// The folder that holds the named file: "." for a bare name, "/" for one at the root.
std::string ParentFolder(const std::string& name);

// "cannot open 'NAME': REASON"
std::string Cause(std::string_view what, const std::string& name, int systemError);

}  // namespace console
