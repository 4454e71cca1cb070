#include "console/key_mapping.h"

#include <array>

#include "console/code_page.h"
#include "console/keys.h"

namespace console {

namespace {
constexpr std::array<unsigned char, 12> FunctionScanCodes = {59, 60, 61, 62, 63,        64,
                                                             65, 66, 67, 68, scan::F11, scan::F12};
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

std::string KeyTextFor(char32_t character) {
    if (character == 127) return std::string(1, Backspace);
    if (const auto byte = CodePageCharacter(character)) {
        return std::string(1, static_cast<char>(*byte));
    }
    return {};
}

}  // namespace console
