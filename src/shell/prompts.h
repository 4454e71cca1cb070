#pragma once

#include <string>

namespace shell {

inline constexpr int YesOrNo = 1;
inline constexpr int LettersNumbersOrMixed = 2;
inline constexpr int AnyKey = 0;

// Waits for a key, upper-cased. Yes-or-no and L/N/M modes take only their answers and write
// the answer with a line end; any other mode returns the first key without writing.
// May not return: acts on F9/F10 while it waits.
std::string GetKey(int mode);

// Reads a whole number typed as digits at the cursor, with Backspace; Enter ends it. A digit
// that would go past column 80 is ignored, so the entry stays on its row.
float ReadNumber();

}  // namespace shell
