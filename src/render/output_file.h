#pragma once

#include <string>

#include "console/whole_file.h"

namespace render {

// The file a render writes, put in place only once it is whole, so that an interrupted, failed
// or killed render leaves nothing under the output's name and an older output stays as it was.
using OutputFile = console::WholeFile;

// Whether the two names lead to one and the same existing file.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace render
