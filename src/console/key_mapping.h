#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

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

// A control sequence of the terminal's input, parsed whole: CSI (ESC [ or 0x9B), SS3 (ESC O or
// 0x8F) with or without parameters, or the Linux console's function keys (ESC [ [ and one
// byte). Its parameters are kept as sent, ';' and ':' included, so that a form such as the
// progressive keyboard protocol's `CSI code ; modifiers : event u` can be read from them.
struct ControlSequence {
    enum class Kind { Csi, Ss3, LinuxConsole };
    static constexpr std::size_t LongestParameters = 64;

    Kind Introducer = Kind::Csi;
    std::string Parameters;     // bytes 0x30 to 0x3F, at most LongestParameters of them
    std::string Intermediates;  // bytes 0x20 to 0x2F, at most LongestParameters of them
    char Final = 0;             // 0x40 to 0x7E
    bool Overlong = false;      // more parameters or intermediates came than are kept
    bool Disordered = false;    // a parameter byte came after an intermediate

    bool operator==(const ControlSequence&) const = default;
};

// A key as the terminal reports it: a typed character, or a key it names.
using TerminalKey = std::variant<char32_t, NamedKey>;

// The key a control sequence stands for, when it is one the program knows with no modifier
// held: the cursor and editing keys and F1 to F12 in their CSI and SS3 forms (xterm, VT220,
// rxvt), the Linux console's F1 to F5, and the keypad's keys in application mode. Any other
// sequence stands for no key, and so does one with a modifier: a shifted F10 is no F10.
std::optional<TerminalKey> KeyFor(const ControlSequence& sequence);

// The key text for a named key: two bytes, 0 and the PC scan code, for the extended keys.
std::string KeyTextFor(NamedKey key);
// The key text for a typed character: ASCII as it is (DEL counts as Backspace), anything else
// as its code page 437 byte, or empty when the code page has no such character.
std::string KeyTextFor(char32_t character);
std::string KeyTextFor(const TerminalKey& key);

}  // namespace console
