#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Code page 437 as the screen shows it: every byte is a glyph, the control codes included
// (a NUL shows as a blank).
char32_t UnicodeGlyph(unsigned char character);

// The stand-in for terminals whose locale cannot show the glyphs.
char AsciiStandIn(unsigned char character);

// The code page byte (128 to 255) for a character typed in a Unicode terminal, if it has one.
std::optional<unsigned char> CodePageByte(char32_t character);

// A character of the terminal as the program holds it: ASCII as it is, anything else as its
// code page byte, or nothing when the code page has no such character.
std::optional<unsigned char> CodePageCharacter(char32_t character);

// Text in the user's encoding (the locale's, as the terminal is set up with it) as code page
// text, each character mapped as a typed key is: so the command line and the keyboard agree.
// A byte that is no character of the encoding stays as it is.
std::string CodePageText(std::string_view userText);
// The way back, for text handed to the shell: ASCII as it is, every other byte as its glyph in
// the user's encoding, or as it is where the encoding has no such character.
std::string UserText(std::string_view codePageText);

}  // namespace console
