#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morse/code_table.h"

namespace morse {

// The key that answers <SK>, the end of work: the same key as cw and cwcp give it.
inline constexpr char EndOfWorkKey = '<';

// The marks and prosigns that copy on the air sounds beside the letters and figures of
// MorseCodeTable, which the main program's screens keep to. Each is one byte, the key that
// answers it: <AR> shares the code of +, <BT> of = and <KN> of (.
inline constexpr std::array<CodeEntry, 8> SignTable = {{
    {'.', ".-.-.-"},
    {',', "--..--"},
    {'/', "-..-."},
    {'?', "..--.."},
    {'=', "-...-"},
    {'+', ".-.-."},
    {'(', "-.--."},
    {EndOfWorkKey, "...-.-"},
}};

struct Prosign {
    std::string_view Name;  // as written between angle brackets
    char Key;               // the sign that sounds for it
};

inline constexpr std::array<Prosign, 4> Prosigns = {{
    {"AR", '+'},
    {"SK", EndOfWorkKey},
    {"BT", '='},
    {"KN", '('},
}};

// The code of a character that copy on the air sounds: an upper-case letter, a figure or a sign.
std::optional<std::string_view> AirCode(char sound);

struct SoundedText {
    // One byte a character sent, and one blank between words.
    std::string Sounds;
    // Whether a blank came before the first sound and after the last, for a text that is part
    // of a longer one: a blank at either end parts it from the next.
    bool BlankBefore = false;
    bool BlankAfter = false;
    // Each character of the text that has no code, as written (UTF-8), in the order met. A
    // byte that is not UTF-8 is reported as U+FFFD; a prosign not known here, such as <HH>,
    // as the whole bracketed name.
    std::vector<std::string> Unsounded;
};

// A text as it sounds: letters upper-cased, prosigns written <AR> <BT> <KN> <SK> (in either
// case) as their keys, and any run of blanks, ASCII or Unicode, as one word gap. A byte order
// mark is passed over.
SoundedText SoundsOfText(std::string_view text);

// The way back, for the screen: +, ( and the end-of-work key shown as <AR>, <KN> and <SK>; = is
// the mark and stays as it is.
std::string TextOfSounds(std::string_view sounds);

}  // namespace morse
