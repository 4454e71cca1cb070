#pragma once

#include <string>
#include <string_view>

namespace console {

// A key text: one byte for an ordinary key, two (0, then the scan code) for an extended key.
inline std::string ExtendedKey(unsigned char scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}
inline bool IsExtendedKey(std::string_view key) { return key.size() == 2 && key[0] == '\0'; }

namespace scan {
inline constexpr unsigned char F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr unsigned char F9 = 67;
inline constexpr unsigned char F10 = 68;
inline constexpr unsigned char Home = 71;
inline constexpr unsigned char Up = 72;
inline constexpr unsigned char PageUp = 73;
inline constexpr unsigned char Left = 75;
inline constexpr unsigned char Right = 77;
inline constexpr unsigned char End = 79;
inline constexpr unsigned char Down = 80;
inline constexpr unsigned char PageDown = 81;
inline constexpr unsigned char Insert = 82;
inline constexpr unsigned char Delete = 83;
inline constexpr unsigned char F11 = 133;
inline constexpr unsigned char F12 = 134;
}  // namespace scan

inline constexpr char Enter = 13;
inline constexpr char Backspace = 8;
inline constexpr char Escape = 27;
inline constexpr char Tab = 9;

}  // namespace console
