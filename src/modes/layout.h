#pragma once

#include <cstddef>

namespace modes {

// Characters are spelt out from column 2, 79 to a row: character i of a text stands at column
// i + 1 of its first row, and a text longer than 79 characters goes on at column 2 of the rows
// below.
inline constexpr std::size_t CharactersPerRow = 79;

inline int SpelledColumn(std::size_t index) {
    return static_cast<int>((index - 1) % CharactersPerRow) + 2;
}

inline int SpelledRow(std::size_t index, int firstRow) {
    return firstRow + static_cast<int>((index - 1) / CharactersPerRow);
}

}  // namespace modes
