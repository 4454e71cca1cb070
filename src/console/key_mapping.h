#pragma once

#include <string>

namespace console {

// The keys a terminal reports by name rather than as characters.
enum class NamedKey {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PageUp,
    Left,
    Right,
    End,
    Down,
    PageDown,
    Insert,
    Delete,
    Backspace,
    Enter,
};

// The key text for a named key: two bytes, 0 and the PC scan code, for the extended keys.
std::string KeyTextFor(NamedKey key);
// The key text for a typed character: ASCII as it is (DEL counts as Backspace), anything else
// as its code page 437 byte, or empty when the code page has no such character.
std::string KeyTextFor(char32_t character);

}  // namespace console
