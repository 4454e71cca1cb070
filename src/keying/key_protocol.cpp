#include "keying/key_protocol.h"

#include <array>
#include <utility>
#include <vector>

#include "console/key_mapping.h"

namespace keying {

namespace {

constexpr std::uint32_t LargestCodePoint = 0x10FFFF;

// The numbers of one field, split at ':'; an empty one is 0 (absent). Nothing when a byte is
// not a digit or a number is beyond any code point.
std::optional<std::vector<std::uint32_t>> SubFields(std::string_view field) {
    std::vector<std::uint32_t> numbers{0};
    for (const char byte : field) {
        if (byte == ':') {
            numbers.push_back(0);
        } else if (byte >= '0' && byte <= '9') {
            numbers.back() = numbers.back() * 10 + static_cast<std::uint32_t>(byte - '0');
            if (numbers.back() > LargestCodePoint) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

std::vector<std::string_view> Fields(std::string_view parameters) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = parameters.find(';', start);
        fields.push_back(parameters.substr(start, end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

// The finals of key reports: 'u' for a code, '~' for the numbered keys of old, and the
// letters of the cursor keys, Home, End and F1, F2 and F4. R is left out: it ends a cursor
// position report, which is how F3 came once and why it is 13~ now.
bool IsKeyFinal(char final) {
    return final == 'u' || final == '~' ||
           std::string_view("ABCDEFHPQS").find(final) != std::string_view::npos;
}

// A number of one or more digits, no larger than any code point.
std::optional<std::uint32_t> Number(std::string_view text) {
    const auto numbers = SubFields(text);
    if (text.empty() || !numbers || numbers->size() != 1) return std::nullopt;
    return numbers->front();
}

std::optional<console::NamedKey> NamedByLetter(char final) {
    using console::NamedKey;
    switch (final) {
    case 'A': return NamedKey::Up;
    case 'B': return NamedKey::Down;
    case 'C': return NamedKey::Right;
    case 'D': return NamedKey::Left;
    case 'F': return NamedKey::End;
    case 'H': return NamedKey::Home;
    case 'P': return NamedKey::F1;
    case 'Q': return NamedKey::F2;
    case 'S': return NamedKey::F4;
    default: return std::nullopt;
    }
}

std::optional<console::NamedKey> NamedByNumber(std::uint32_t number) {
    using console::NamedKey;
    static constexpr std::array<std::pair<std::uint32_t, NamedKey>, 18> Numbered = {{
        {2, NamedKey::Insert},
        {3, NamedKey::Delete},
        {5, NamedKey::PageUp},
        {6, NamedKey::PageDown},
        {7, NamedKey::Home},
        {8, NamedKey::End},
        {11, NamedKey::F1},
        {12, NamedKey::F2},
        {13, NamedKey::F3},
        {14, NamedKey::F4},
        {15, NamedKey::F5},
        {17, NamedKey::F6},
        {18, NamedKey::F7},
        {19, NamedKey::F8},
        {20, NamedKey::F9},
        {21, NamedKey::F10},
        {23, NamedKey::F11},
        {24, NamedKey::F12},
    }};
    for (const auto& [key, name] : Numbered) {
        if (key == number) return name;
    }
    return std::nullopt;
}

std::string TextOfCode(std::uint32_t code, unsigned modifiers) {
    switch (code) {
    case key_code::Enter:
    case key_code::KeypadEnter: return console::KeyTextFor(console::NamedKey::Enter);
    case key_code::Backspace: return console::KeyTextFor(console::NamedKey::Backspace);
    default: break;
    }
    // A character with Ctrl, Alt or the like is a shortcut, not typing.
    const unsigned typing = modifier::Shift | modifier::CapsLock | modifier::NumLock;
    if ((modifiers & ~typing) != 0) return {};
    // The code is the unshifted key; only for letters does that tell what Shift typed.
    const bool upper =
        ((modifiers & modifier::Shift) != 0) != ((modifiers & modifier::CapsLock) != 0);
    if (upper && code >= 'a' && code <= 'z') code -= 'a' - 'A';
    if (code >= 0xE000 && code <= 0xF8FF) return {};  // the protocol's own codes: no character
    return console::KeyTextFor(static_cast<char32_t>(code));
}

}  // namespace

std::string PushFlags(unsigned flags) { return "\x1b[>" + std::to_string(flags) + "u"; }

std::optional<KeyReport> ParseKeyReport(const CsiSequence& sequence) {
    if (!IsKeyFinal(sequence.Final)) return std::nullopt;
    const std::vector<std::string_view> fields = Fields(sequence.Parameters);
    // Key code, then modifiers and event type, then the text the key typed (not asked for).
    if (fields.size() > 3) return std::nullopt;
    const auto key = SubFields(fields[0]);
    const auto state = fields.size() > 1 ? SubFields(fields[1]) : std::vector<std::uint32_t>{0};
    if (!key || !state || state->size() > 2) return std::nullopt;
    if (fields.size() > 2 && !SubFields(fields[2])) return std::nullopt;
    KeyReport report{key->front(), sequence.Final, 0, KeyEventType::Press};
    if (sequence.Final == 'u' || sequence.Final == '~') {
        if (report.Code == 0) return std::nullopt;
    } else if (report.Code == 0) {
        report.Code = 1;  // CSI A is CSI 1 A
    } else if (report.Code != 1) {
        return std::nullopt;
    }
    const std::uint32_t modifiers = state->front();
    if (modifiers > 256) return std::nullopt;
    report.Modifiers = modifiers == 0 ? 0 : modifiers - 1;
    const std::uint32_t type = state->size() > 1 ? (*state)[1] : 0;
    if (type > 3) return std::nullopt;
    if (type != 0) report.Type = static_cast<KeyEventType>(type);
    return report;
}

std::string KeyText(const KeyReport& report) {
    if (report.Type == KeyEventType::Release) return {};
    if (report.Final == 'u') return TextOfCode(report.Code, report.Modifiers);
    const std::optional<console::NamedKey> named =
        report.Final == '~' ? NamedByNumber(report.Code) : NamedByLetter(report.Final);
    return named ? console::KeyTextFor(*named) : std::string{};
}

std::optional<InputChange> InputFor(const KeyReport& report, const KeyRoles& roles, TimePoint at) {
    if (report.Type == KeyEventType::Repeat || report.Final != 'u') return std::nullopt;
    const bool down = report.Type == KeyEventType::Press;
    const KeyInput dit = roles.PaddlesSwapped ? KeyInput::Dah : KeyInput::Dit;
    const KeyInput dah = roles.PaddlesSwapped ? KeyInput::Dit : KeyInput::Dah;
    switch (report.Code) {
    case key_code::Space: return InputChange{KeyInput::Straight, down, at};
    case '[':
    case key_code::LeftCtrl: return InputChange{dit, down, at};
    case ']':
    case key_code::RightCtrl: return InputChange{dah, down, at};
    default: return std::nullopt;
    }
}

bool ProtocolProbe::Take(const CsiSequence& sequence) {
    const std::string_view parameters = sequence.Parameters;
    if (parameters.empty() || parameters.front() != '?') return false;
    if (sequence.Final == 'u') {
        const auto flags = Number(parameters.substr(1));
        if (!flags) return false;
        if (m_verdict == Verdict::Waiting) {
            m_verdict = Verdict::Speaks;
            m_flags = *flags;
        }
        return true;
    }
    if (sequence.Final == 'c') {
        if (m_verdict == Verdict::Waiting) m_verdict = Verdict::DoesNotSpeak;
        return true;
    }
    return false;
}

}  // namespace keying
