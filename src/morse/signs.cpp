#include "morse/signs.h"

#include <cctype>

namespace morse {

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
constexpr char32_t ByteOrderMark = 0xFEFF;
constexpr std::size_t LongestProsignName = 4;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point that starts at `position`, which moves past it; nothing for a byte that does
// not start a well-formed sequence (overlong forms and surrogates included), which moves on by
// that one byte.
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position]);
    ++position;
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t value = 0;
    unsigned char lowest = 0x80, highest = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) lowest = 0xA0;
        if (lead == 0xED) highest = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) lowest = 0x90;
        if (lead == 0xF4) highest = 0x8F;
    } else {
        return std::nullopt;
    }
    const std::size_t start = position;
    for (int k = 1; k < length; ++k, ++position) {
        if (position >= text.size()) break;
        const auto byte = static_cast<unsigned char>(text[position]);
        const bool inRange = k == 1 ? byte >= lowest && byte <= highest : IsContinuation(byte);
        if (!inRange) break;
        value = (value << 6) | (byte & 0x3F);
        if (k == length - 1) {
            ++position;
            return value;
        }
    }
    position = start;
    return std::nullopt;
}

bool IsBlank(char32_t character) {
    switch (character) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return character >= 0x2000 && character <= 0x200A;
    }
}

std::optional<char> ProsignKey(std::string_view name) {
    for (const Prosign& prosign : Prosigns) {
        if (prosign.Name == name) return prosign.Key;
    }
    return std::nullopt;
}

// The length of a prosign written at `position` ("<" a name ">"), or nothing.
std::optional<std::size_t> BracketedLength(std::string_view text, std::size_t position) {
    const std::size_t close = text.find('>', position + 1);
    if (close == std::string_view::npos || close == position + 1) return std::nullopt;
    if (close - position - 1 > LongestProsignName) return std::nullopt;
    for (std::size_t k = position + 1; k < close; ++k) {
        if (!std::isalnum(static_cast<unsigned char>(text[k]))) return std::nullopt;
    }
    return close - position + 1;
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& character : upper) {
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return upper;
}

// Collects the sounds with one blank between words and none at either end.
class SoundCollector {
public:
    void Add(char sound) {
        if (m_gapPending && !m_sounds.empty()) m_sounds += ' ';
        m_gapPending = false;
        m_sounds += sound;
    }
    void Gap() {
        if (m_sounds.empty()) m_blankBefore = true;
        m_gapPending = true;
    }
    void TakeInto(SoundedText& result) {
        result.Sounds = std::move(m_sounds);
        result.BlankBefore = m_blankBefore;
        result.BlankAfter = m_gapPending;
    }

private:
    std::string m_sounds;
    bool m_gapPending = false;
    bool m_blankBefore = false;
};

}  // namespace

std::optional<std::string_view> AirCode(char sound) {
    for (const CodeEntry& entry : MorseCodeTable) {
        if (entry.Character == sound) return entry.Pattern;
    }
    for (const CodeEntry& entry : SignTable) {
        if (entry.Character == sound) return entry.Pattern;
    }
    return std::nullopt;
}

SoundedText SoundsOfText(std::string_view text) {
    SoundedText result;
    SoundCollector sounds;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        if (text[position] == '<') {
            if (const auto length = BracketedLength(text, position)) {
                const std::string name = UpperCase(text.substr(position + 1, *length - 2));
                position += *length;
                if (const auto key = ProsignKey(name)) {
                    sounds.Add(*key);
                } else {
                    result.Unsounded.emplace_back(text.substr(start, *length));
                }
                continue;
            }
        }
        const std::optional<char32_t> character = DecodeOne(text, position);
        if (!character) {
            result.Unsounded.emplace_back(ReplacementCharacter);
        } else if (IsBlank(*character)) {
            sounds.Gap();
        } else if (*character == ByteOrderMark) {
            continue;
        } else {
            const char upper = *character < 0x80
                                   ? static_cast<char>(std::toupper(static_cast<int>(*character)))
                                   : '\0';
            // The end-of-work key is written <SK> in a text; a bare one is only a character.
            if (upper != '\0' && upper != EndOfWorkKey && AirCode(upper)) {
                sounds.Add(upper);
            } else {
                result.Unsounded.emplace_back(text.substr(start, position - start));
            }
        }
    }
    sounds.TakeInto(result);
    return result;
}

std::string TextOfSounds(std::string_view sounds) {
    std::string text;
    for (const char sound : sounds) {
        bool named = false;
        for (const Prosign& prosign : Prosigns) {
            if (prosign.Key == sound && sound != '=') {
                text += '<';
                text += prosign.Name;
                text += '>';
                named = true;
            }
        }
        if (!named) text += sound;
    }
    return text;
}

}  // namespace morse
