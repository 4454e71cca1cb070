#pragma once

#include <optional>

namespace console {

// Code page 437 as the screen shows it: every byte is a glyph, the control codes included
// (a NUL shows as a blank).
char32_t UnicodeGlyph(unsigned char character);

// The stand-in for terminals whose locale cannot show the glyphs.
char AsciiStandIn(unsigned char character);

// The code page byte (128 to 255) for a character typed in a Unicode terminal, if it has one.
std::optional<unsigned char> CodePageByte(char32_t character);

}  // namespace console
