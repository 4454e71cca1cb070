#pragma once

#include <array>
#include <string_view>

namespace modes {

// The code table as the screen shows it: twelve rows of exactly 44 characters, three entries
// each, a dot as code 249 and a dash as the hyphen. Fixed texts of their own, which must stay
// identical to the sender's table.
extern const std::array<std::string_view, 12> CodeTableRows;

// Shows the code table, then sounds every key pressed, for ever: F9 and F10 are the ways out.
[[noreturn]] void CharacterLearning();

}  // namespace modes
