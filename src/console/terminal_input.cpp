#include "console/terminal_input.h"

namespace console {

namespace {

constexpr char32_t EscapeCharacter = 0x1B;
constexpr char32_t Bell = 0x07;
constexpr char32_t Csi = 0x9B;
constexpr char32_t Ss3 = 0x8F;
constexpr char32_t Dcs = 0x90;
constexpr char32_t Sos = 0x98;
constexpr char32_t StringTerminator = 0x9C;
constexpr char32_t Osc = 0x9D;
constexpr char32_t Pm = 0x9E;
constexpr char32_t Apc = 0x9F;

bool IsParameter(char32_t character) { return character >= 0x30 && character <= 0x3F; }
bool IsIntermediate(char32_t character) { return character >= 0x20 && character <= 0x2F; }
bool IsFinal(char32_t character) { return character >= 0x40 && character <= 0x7E; }

void KeepAtMost(std::string& kept, char32_t character, bool& overlong) {
    if (kept.size() < ControlSequence::LongestParameters) {
        kept.push_back(static_cast<char>(character));
    } else {
        overlong = true;
    }
}

}  // namespace

void TerminalInput::Take(char32_t character) {
    switch (m_state) {
    case State::Ground: TakeInGround(character); return;
    case State::Escape: TakeAfterEscape(character); return;
    case State::Sequence: TakeInSequence(character); return;
    case State::LinuxConsole: TakeInLinuxConsole(character); return;
    case State::String: TakeInString(character); return;
    case State::StringEscape: TakeInStringEscape(character); return;
    }
}

void TerminalInput::Take(NamedKey key) {
    if (m_state == State::Escape) m_keys.emplace_back(EscapeCharacter);
    m_state = State::Ground;
    m_keys.emplace_back(key);
}

void TerminalInput::TimeOut() {
    if (m_state == State::Escape) m_keys.emplace_back(EscapeCharacter);
    m_state = State::Ground;
}

TerminalKey TerminalInput::TakeKey() {
    const TerminalKey key = m_keys.front();
    m_keys.pop_front();
    return key;
}

void TerminalInput::TakeInGround(char32_t character) {
    switch (character) {
    case EscapeCharacter: m_state = State::Escape; return;
    case Csi: Begin(ControlSequence::Kind::Csi); return;
    case Ss3: Begin(ControlSequence::Kind::Ss3); return;
    case Osc: BeginString(true); return;
    case Dcs:
    case Sos:
    case Pm:
    case Apc: BeginString(false); return;
    default: m_keys.emplace_back(character); return;
    }
}

void TerminalInput::TakeAfterEscape(char32_t character) {
    switch (character) {
    case '[': Begin(ControlSequence::Kind::Csi); return;
    case 'O': Begin(ControlSequence::Kind::Ss3); return;
    case ']': BeginString(true); return;
    case 'P':
    case 'X':
    case '^':
    case '_': BeginString(false); return;
    default:
        m_keys.emplace_back(EscapeCharacter);
        m_state = State::Ground;
        TakeInGround(character);
        return;
    }
}

void TerminalInput::TakeInSequence(char32_t character) {
    const bool opening = m_sequence.Parameters.empty() && m_sequence.Intermediates.empty();
    if (character == '[' && opening && m_sequence.Introducer == ControlSequence::Kind::Csi) {
        m_sequence.Introducer = ControlSequence::Kind::LinuxConsole;
        m_state = State::LinuxConsole;
    } else if (IsParameter(character)) {
        if (!m_sequence.Intermediates.empty()) m_sequence.Disordered = true;
        KeepAtMost(m_sequence.Parameters, character, m_sequence.Overlong);
    } else if (IsIntermediate(character)) {
        KeepAtMost(m_sequence.Intermediates, character, m_sequence.Overlong);
    } else if (IsFinal(character)) {
        Finish(character);
    } else {
        Abandon(character);
    }
}

void TerminalInput::TakeInLinuxConsole(char32_t character) {
    if (IsFinal(character)) {
        Finish(character);
    } else {
        Abandon(character);
    }
}

void TerminalInput::TakeInString(char32_t character) {
    if (character == StringTerminator || (character == Bell && m_bellEndsString)) {
        m_state = State::Ground;
    } else if (character == EscapeCharacter) {
        m_state = State::StringEscape;
    }
}

// ESC \ ends the string; an Escape before anything else ends it too, unfinished, and opens
// what follows.
void TerminalInput::TakeInStringEscape(char32_t character) {
    if (character == '\\') {
        m_state = State::Ground;
    } else {
        m_state = State::Escape;
        TakeAfterEscape(character);
    }
}

void TerminalInput::Begin(ControlSequence::Kind kind) {
    m_sequence = ControlSequence{};
    m_sequence.Introducer = kind;
    m_state = State::Sequence;
}

void TerminalInput::BeginString(bool bellEnds) {
    m_bellEndsString = bellEnds;
    m_state = State::String;
}

void TerminalInput::Finish(char32_t final) {
    m_sequence.Final = static_cast<char>(final);
    m_state = State::Ground;
    if (const std::optional<TerminalKey> key = KeyFor(m_sequence)) m_keys.push_back(*key);
}

void TerminalInput::Abandon(char32_t character) {
    m_state = State::Ground;
    TakeInGround(character);
}

}  // namespace console
