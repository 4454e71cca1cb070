#include "console/key_mapping.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/code_page.h"
#include "console/keys.h"

namespace console {

namespace {

constexpr std::array<unsigned char, 12> FunctionScanCodes = {59, 60, 61, 62, 63,        64,
                                                             65, 66, 67, 68, scan::F11, scan::F12};

// The parameters split at ';', each as its number; nothing when they hold anything but digits
// and ';' (a ':' sub-parameter or a private marker): no key the program knows is sent so.
std::optional<std::vector<int>> PlainNumbers(const std::string& parameters) {
    std::vector<int> numbers(1, 0);
    for (const char character : parameters) {
        if (character == ';') {
            numbers.push_back(0);
        } else if (character >= '0' && character <= '9') {
            numbers.back() = std::min(numbers.back() * 10 + (character - '0'), 9999);
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// A modifier parameter of 1, or none, is a key pressed on its own.
bool Unmodified(const std::vector<int>& numbers, std::size_t modifierAt) {
    return numbers.size() <= modifierAt || numbers[modifierAt] <= 1;
}

std::optional<TerminalKey> CursorKey(char final) {
    switch (final) {
    case 'A': return NamedKey::Up;
    case 'B': return NamedKey::Down;
    case 'C': return NamedKey::Right;
    case 'D': return NamedKey::Left;
    case 'H': return NamedKey::Home;
    case 'F': return NamedKey::End;
    default: return std::nullopt;
    }
}

// CSI n ~, as VT220 and xterm number the editing and function keys (7 and 8 are rxvt's).
std::optional<TerminalKey> TildeKey(int number) {
    switch (number) {
    case 1:
    case 7: return NamedKey::Home;
    case 2: return NamedKey::Insert;
    case 3: return NamedKey::Delete;
    case 4:
    case 8: return NamedKey::End;
    case 5: return NamedKey::PageUp;
    case 6: return NamedKey::PageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<NamedKey>(static_cast<int>(NamedKey::F6) + number - 17);
    case 23: return NamedKey::F11;
    case 24: return NamedKey::F12;
    default: return std::nullopt;
    }
}

// SS3 and one letter: the cursor keys, F1 to F4, and the keypad in application mode.
std::optional<TerminalKey> SingleShiftKey(char final) {
    if (const auto key = CursorKey(final)) return key;
    if (final >= 'P' && final <= 'S') {
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + final - 'P');
    }
    if (final >= 'p' && final <= 'y') return static_cast<char32_t>('0' + final - 'p');
    switch (final) {
    case 'M': return NamedKey::Enter;
    case 'X': return U'=';
    case 'j': return U'*';
    case 'k': return U'+';
    case 'l': return U',';
    case 'm': return U'-';
    case 'n': return U'.';
    case 'o': return U'/';
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<TerminalKey> KeyFor(const ControlSequence& sequence) {
    if (sequence.Overlong || sequence.Disordered || !sequence.Intermediates.empty()) {
        return std::nullopt;
    }
    const std::optional<std::vector<int>> numbers = PlainNumbers(sequence.Parameters);
    if (!numbers) return std::nullopt;
    switch (sequence.Introducer) {
    case ControlSequence::Kind::LinuxConsole:
        if (!sequence.Parameters.empty() || sequence.Final < 'A' || sequence.Final > 'E') {
            return std::nullopt;
        }
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + sequence.Final - 'A');
    case ControlSequence::Kind::Ss3:
        // An old xterm sends the modifier as SS3's only parameter: ESC O 2 P for a shifted F1.
        if (numbers->size() > 1 || !Unmodified(*numbers, 0)) return std::nullopt;
        return SingleShiftKey(sequence.Final);
    case ControlSequence::Kind::Csi:
        if (sequence.Final == '~') {
            if (numbers->size() > 2 || !Unmodified(*numbers, 1)) return std::nullopt;
            return TildeKey(numbers->front());
        }
        // CSI 1 ; modifier A, or CSI A alone.
        if (numbers->size() > 2 || !Unmodified(*numbers, 1) || numbers->front() > 1) {
            return std::nullopt;
        }
        return CursorKey(sequence.Final);
    }
    return std::nullopt;
}

std::string KeyTextFor(NamedKey key) {
    switch (key) {
    case NamedKey::Home: return ExtendedKey(scan::Home);
    case NamedKey::Up: return ExtendedKey(scan::Up);
    case NamedKey::PageUp: return ExtendedKey(scan::PageUp);
    case NamedKey::Left: return ExtendedKey(scan::Left);
    case NamedKey::Right: return ExtendedKey(scan::Right);
    case NamedKey::End: return ExtendedKey(scan::End);
    case NamedKey::Down: return ExtendedKey(scan::Down);
    case NamedKey::PageDown: return ExtendedKey(scan::PageDown);
    case NamedKey::Insert: return ExtendedKey(scan::Insert);
    case NamedKey::Delete: return ExtendedKey(scan::Delete);
    case NamedKey::Backspace: return std::string(1, Backspace);
    case NamedKey::Enter: return std::string(1, Enter);
    default: return ExtendedKey(FunctionScanCodes[static_cast<std::size_t>(key)]);
    }
}

std::string KeyTextFor(const TerminalKey& key) {
    if (const auto* named = std::get_if<NamedKey>(&key)) return KeyTextFor(*named);
    return KeyTextFor(std::get<char32_t>(key));
}

std::string KeyTextFor(char32_t character) {
    if (character == 127) return std::string(1, Backspace);
    if (const auto byte = CodePageCharacter(character)) {
        return std::string(1, static_cast<char>(*byte));
    }
    return {};
}

}  // namespace console
