// The parser of the terminal's input, against its grammar: the input is read as a list of
// forms to send (plain characters, keys ncurses named, an Escape alone or before a key, control
// sequences whole or cut short, OSC, DCS, SOS, PM and APC strings), each written out as a
// terminal would send it, with what it must give. Every form must be parsed whole: the keys
// that come out are exactly those expected, in order, whatever came before. With the first
// byte odd, the input is raw characters instead, and only what may come out is checked.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_mapping.h"
#include "console/terminal_input.h"

namespace {

using namespace console;

constexpr char32_t Escape = 0x1B;
constexpr char32_t Pause = 0x110000;      // a pause past the escape delay, in the sent stream
constexpr char32_t NamedBase = 0x120000;  // a key ncurses named, in the sent stream
constexpr int NamedKeys = static_cast<int>(NamedKey::Enter) + 1;

void Check(bool condition) {
    if (!condition) std::abort();
}

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Left() const { return m_position < m_size; }
    unsigned Next() { return m_position < m_size ? m_data[m_position++] : 0; }
    unsigned Below(unsigned limit) { return Next() % limit; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

struct Script {
    std::vector<char32_t> Sent;
    std::vector<TerminalKey> Expected;
};

bool IsC1(char32_t character) { return character >= 0x80 && character <= 0x9F; }

// A character that opens nothing: any but Escape and the 8-bit controls.
char32_t PlainCharacter(Bytes& bytes) {
    const char32_t character =
        (bytes.Next() << 12 | bytes.Next() << 4 | bytes.Below(16)) % 0x110000;
    return character == Escape || IsC1(character) ? U'a' + character % 26 : character;
}

// A character that has no place in a sequence, so cuts it short: a control, DEL, or one
// beyond ASCII.
char32_t Cutter(Bytes& bytes) {
    switch (bytes.Below(3)) {
    case 0: {
        const char32_t control = bytes.Below(32);
        return control == Escape ? 0 : control;
    }
    case 1: return 0x7F;
    default: return 0xA0 + bytes.Below(0x1000);
    }
}

void SendIntroducer(Script& script, Bytes& bytes, ControlSequence::Kind kind) {
    const bool eightBit = bytes.Below(2) == 0;
    switch (kind) {
    case ControlSequence::Kind::Csi:
        if (eightBit) {
            script.Sent.push_back(0x9B);
        } else {
            script.Sent.insert(script.Sent.end(), {Escape, U'['});
        }
        return;
    case ControlSequence::Kind::Ss3:
        if (eightBit) {
            script.Sent.push_back(0x8F);
        } else {
            script.Sent.insert(script.Sent.end(), {Escape, U'O'});
        }
        return;
    case ControlSequence::Kind::LinuxConsole:
        script.Sent.insert(script.Sent.end(), {Escape, U'[', U'['});
        return;
    }
}

void Keep(std::string& kept, char character, bool& overlong) {
    if (kept.size() < ControlSequence::LongestParameters) {
        kept.push_back(character);
    } else {
        overlong = true;
    }
}

// Parameters, then intermediates, now and then a parameter after them; the model keeps what
// the parser must keep.
void SendBody(Script& script, Bytes& bytes, ControlSequence& model) {
    const unsigned parameters = bytes.Below(4) == 0 ? bytes.Below(100) : bytes.Below(8);
    for (unsigned count = 0; count < parameters; ++count) {
        const auto character = static_cast<char>(0x30 + bytes.Below(16));
        script.Sent.push_back(static_cast<unsigned char>(character));
        Keep(model.Parameters, character, model.Overlong);
    }
    const unsigned intermediates = bytes.Below(8) == 0 ? bytes.Below(4) : 0;
    for (unsigned count = 0; count < intermediates; ++count) {
        const auto character = static_cast<char>(0x20 + bytes.Below(16));
        script.Sent.push_back(static_cast<unsigned char>(character));
        Keep(model.Intermediates, character, model.Overlong);
    }
    if (intermediates > 0 && bytes.Below(4) == 0) {
        script.Sent.push_back(U'1');
        Keep(model.Parameters, '1', model.Overlong);
        model.Disordered = true;
    }
}

void SendSequence(Script& script, Bytes& bytes, bool whole) {
    ControlSequence model;
    model.Introducer = static_cast<ControlSequence::Kind>(bytes.Below(3));
    SendIntroducer(script, bytes, model.Introducer);
    if (model.Introducer != ControlSequence::Kind::LinuxConsole) SendBody(script, bytes, model);
    if (!whole) {
        switch (bytes.Below(3)) {
        case 0: script.Sent.push_back(Pause); return;
        case 1: {
            const char32_t cutter = Cutter(bytes);
            script.Sent.push_back(cutter);
            script.Expected.emplace_back(cutter);
            return;
        }
        default: {
            const auto key = static_cast<NamedKey>(bytes.Below(NamedKeys));
            script.Sent.push_back(NamedBase + static_cast<char32_t>(key));
            script.Expected.emplace_back(key);
            return;
        }
        }
    }
    model.Final = static_cast<char>(0x40 + bytes.Below(0x3F));
    const bool opensLinuxForm = model.Introducer == ControlSequence::Kind::Csi &&
                                model.Parameters.empty() && model.Intermediates.empty();
    if (opensLinuxForm && model.Final == '[') model.Final = 'A';
    script.Sent.push_back(static_cast<unsigned char>(model.Final));
    if (const auto key = KeyFor(model)) script.Expected.push_back(*key);
}

void SendString(Script& script, Bytes& bytes) {
    static constexpr char32_t SevenBit[] = {U']', U'P', U'X', U'^', U'_'};
    static constexpr char32_t EightBit[] = {0x9D, 0x90, 0x98, 0x9E, 0x9F};
    const unsigned which = bytes.Below(5);
    const bool osc = which == 0;
    if (bytes.Below(2) == 0) {
        script.Sent.push_back(EightBit[which]);
    } else {
        script.Sent.insert(script.Sent.end(), {Escape, SevenBit[which]});
    }
    const unsigned length = bytes.Below(40);
    for (unsigned count = 0; count < length; ++count) {
        char32_t character = PlainCharacter(bytes);
        if (character == 0x9C || (osc && character == 0x07)) character = U'x';
        script.Sent.push_back(character);
    }
    switch (bytes.Below(osc ? 4 : 3)) {
    case 0: script.Sent.insert(script.Sent.end(), {Escape, U'\\'}); return;
    case 1: script.Sent.push_back(0x9C); return;
    case 2: script.Sent.push_back(Pause); return;
    default: script.Sent.push_back(0x07); return;
    }
}

void SendEscapeAndKey(Script& script, Bytes& bytes) {
    char32_t character = PlainCharacter(bytes);
    for (const char32_t opener : {U'[', U'O', U']', U'P', U'X', U'^', U'_'}) {
        if (character == opener) character = U'e';
    }
    script.Sent.insert(script.Sent.end(), {Escape, character});
    script.Expected.emplace_back(Escape);
    script.Expected.emplace_back(character);
}

Script FromGrammar(Bytes& bytes) {
    Script script;
    while (bytes.Left()) {
        switch (bytes.Below(7)) {
        case 0: {
            const char32_t character = PlainCharacter(bytes);
            script.Sent.push_back(character);
            script.Expected.emplace_back(character);
            break;
        }
        case 1: {
            const auto key = static_cast<NamedKey>(bytes.Below(NamedKeys));
            script.Sent.push_back(NamedBase + static_cast<char32_t>(key));
            script.Expected.emplace_back(key);
            break;
        }
        case 2:
            script.Sent.insert(script.Sent.end(), {Escape, Pause});
            script.Expected.emplace_back(Escape);
            break;
        case 3: SendEscapeAndKey(script, bytes); break;
        case 4: SendSequence(script, bytes, true); break;
        case 5: SendSequence(script, bytes, false); break;
        default: SendString(script, bytes); break;
        }
    }
    script.Sent.push_back(Pause);
    return script;
}

std::vector<TerminalKey> Parse(const std::vector<char32_t>& sent) {
    TerminalInput parser;
    std::vector<TerminalKey> keys;
    for (const char32_t character : sent) {
        if (character == Pause) {
            parser.TimeOut();
        } else if (character >= NamedBase) {
            parser.Take(static_cast<NamedKey>(character - NamedBase));
        } else {
            parser.Take(character);
        }
        int fromOne = 0;
        while (parser.HasKey()) {
            keys.push_back(parser.TakeKey());
            ++fromOne;
        }
        Check(fromOne <= 2);
    }
    Check(!parser.Waiting());
    return keys;
}

// Raw characters: whatever comes out is a character that was sent, or a key named by a
// sequence or by ncurses.
void CheckRaw(Bytes& bytes) {
    std::vector<char32_t> sent;
    while (bytes.Left()) {
        const unsigned kind = bytes.Below(8);
        if (kind == 0) {
            sent.push_back(Pause);
        } else if (kind == 1) {
            sent.push_back(NamedBase + bytes.Below(NamedKeys));
        } else if (kind < 5) {
            sent.push_back(0x1B + bytes.Below(0x80));  // the bytes of sequences, mostly
        } else {
            sent.push_back(PlainCharacter(bytes));
        }
    }
    sent.push_back(Pause);
    for (const TerminalKey& key : Parse(sent)) {
        if (const auto* character = std::get_if<char32_t>(&key)) {
            bool wasSent = false;
            for (const char32_t each : sent) wasSent = wasSent || each == *character;
            // The keypad in application mode gives figures and signs.
            Check(wasSent || std::u32string_view(U"0123456789=*+,-./").find(*character) !=
                                 std::u32string_view::npos);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Bytes bytes(data + 1, size - 1);
    if ((data[0] & 1) != 0) {
        CheckRaw(bytes);
        return 0;
    }
    const Script script = FromGrammar(bytes);
    Check(Parse(script.Sent) == script.Expected);
    return 0;
}
