#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace morse {

struct CodeEntry {
    char Character;
    std::string_view Pattern;  // '.' a dot, '-' a dash
};

// International Morse for the letters A to Z, then the figures 1 to 9, then 0.
inline constexpr std::array<CodeEntry, 36> MorseCodeTable = {{
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
    {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},  {'1', ".----"}, {'2', "..---"}, {'3', "...--"}, {'4', "....-"},
    {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."}, {'0', "-----"},
}};

// The pattern whose key is the whole text: only a text of exactly one byte can match.
std::optional<std::string_view> LookUp(std::string_view text);

}  // namespace morse
