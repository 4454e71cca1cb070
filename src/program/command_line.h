#pragma once

#include <string>
#include <string_view>

namespace program {

// One trailing carriage return dropped, leading blanks removed, a to z upper-cased, the first
// 36 characters; empty gives the default.
std::string CharacterSetFromCommandLine(std::string_view text);

}  // namespace program
