#pragma once

#include <string>
#include <string_view>

namespace console {

// What a name or a setting looks like in a message: control characters escaped, so it never
// acts on the terminal it is printed on.
std::string Printable(std::string_view text);

}  // namespace console
