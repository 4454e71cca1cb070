#pragma once

#include <string>
#include <string_view>

namespace shell {

// Only a to z change; every other byte, the second byte of an extended key included, stays.
std::string UpperCase(std::string_view text);

inline std::string Character(unsigned char code) { return std::string(1, static_cast<char>(code)); }

}  // namespace shell
