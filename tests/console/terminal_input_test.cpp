#include "console/terminal_input.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace {

using console::NamedKey;
using console::TerminalKey;

// In a case's input: a pause longer than the escape delay, and a key that ncurses named.
constexpr char32_t Pause = 0xE000;
constexpr char32_t NamedUp = 0xE001;

constexpr std::array<const char*, 24> KeyNames = {
    "F1",    "F2",  "F3",   "F4",       "F5",     "F6",     "F7",        "F8",
    "F9",    "F10", "F11",  "F12",      "Home",   "Up",     "PageUp",    "Left",
    "Right", "End", "Down", "PageDown", "Insert", "Delete", "Backspace", "Enter"};

std::string Describe(const TerminalKey& key) {
    if (const auto* named = std::get_if<NamedKey>(&key)) {
        return KeyNames[static_cast<std::size_t>(*named)];
    }
    const char32_t character = std::get<char32_t>(key);
    if (character == 0x1B) return "Esc";
    if (character >= 0x20 && character < 0x7F) return std::string(1, static_cast<char>(character));
    return "U+" + std::to_string(static_cast<unsigned>(character));
}

// The keys the input gives, named and parted by blanks.
std::string KeysOf(const std::u32string& input) {
    console::TerminalInput parser;
    std::string keys;
    for (const char32_t character : input) {
        if (character == Pause) {
            parser.TimeOut();
        } else if (character == NamedUp) {
            parser.Take(NamedKey::Up);
        } else {
            parser.Take(character);
        }
        while (parser.HasKey()) keys += (keys.empty() ? "" : " ") + Describe(parser.TakeKey());
    }
    return keys;
}

struct Case {
    const char* What;
    std::u32string Input;
    const char* Keys;
};

TEST(TerminalInputTest, EveryFormIsParsedWholeAndOnlyKnownKeysComeOut) {
    const std::u32string longParameters(100, U'1');
    const Case cases[] = {
        {"plain characters", U"ab\u00e9", "a b U+233"},
        {"an Escape alone, then a pause", U"\x1b" + std::u32string(1, Pause), "Esc"},
        {"an Escape and a key right behind it", U"\x1bx", "Esc x"},
        {"two Escapes", U"\x1b\x1b" + std::u32string(1, Pause), "Esc Esc"},
        {"an Escape before a key ncurses named", U"\x1b" + std::u32string(1, NamedUp), "Esc Up"},
        {"CSI cursor keys", U"\x1b[A\x1b[1;1B\x1b[C\x1b[D\x1b[H\x1b[F",
         "Up Down Right Left Home End"},
        {"CSI editing and function keys",
         U"\x1b[2~\x1b[3~\x1b[5;1~\x1b[6~\x1b[7~\x1b[8~\x1b[11~\x1b[15~\x1b[17~\x1b[20~\x1b[21~"
         U"\x1b[24~",
         "Insert Delete PageUp PageDown Home End F1 F5 F6 F9 F10 F12"},
        {"modifiers held: no key", U"\x1b[1;5A\x1b[21;2~\x1b[20;3~x", "x"},
        {"SS3 keys", U"\x1bOP\x1bOS\x1bOA\x1bOM\x1bOp\x1bOy\x1bOk", "F1 F4 Up Enter 0 9 +"},
        {"SS3 with a modifier parameter: no key", U"\x1bO2P\x1bO2Fx", "x"},
        {"SS3 with digits and no final yet, cut by a pause",
         U"\x1bO54" + std::u32string(1, Pause) + U"x", "x"},
        {"the Linux console's F1 to F5", U"\x1b[[A\x1b[[E", "F1 F5"},
        {"the Linux console's form with no key", U"\x1b[[Zx", "x"},
        {"OSC ended by a bell", U"\x1b]0;t\x07x", "x"},
        {"OSC ended by ST", U"\x1b]0;title\x1b\\x", "x"},
        {"DCS: a bell does not end it", U"\x1bP1$r0m\x07still\x1b\\x", "x"},
        {"SOS, PM and APC strings", U"\x1bXs\x1b\\\x1b^p\x1b\\\x1b_a\x1b\\x", "x"},
        {"the 8-bit forms",
         U"\x9b"
         U"A\x8fP\x9d"
         U"0;t\x9c\x90q\x9cx",
         "Up F1 x"},
        {"a string cut by an Escape that opens a sequence", U"\x1b]0;t\x1b[Ax", "Up x"},
        {"a string cut by a pause", U"\x1b]0;ti" + std::u32string(1, Pause) + U"x", "x"},
        {"terminal replies and reports: no key", U"\x1b[?1;2c\x1b[12;40R\x1b[<0;10;5M\x1b[Ix", "x"},
        {"the progressive keyboard protocol's reports: no key yet", U"\x1b[97;1:1u\x1b[97;1:3ux",
         "x"},
        {"bracketed paste: the text between its marks", U"\x1b[200~hi\x1b[201~", "h i"},
        {"a sequence cut by a control, which is taken", U"\x1b[2\r", "U+13"},
        {"a sequence cut by DEL", U"\x1b[2\x7f", "U+127"},
        {"a sequence cut by a character beyond ASCII", U"\x1b[1\u00e9", "U+233"},
        {"a sequence cut by an Escape that opens another", U"\x1b[2\x1b[B", "Down"},
        {"a sequence cut by a pause", U"\x1b[2" + std::u32string(1, Pause) + U"x", "x"},
        {"a sequence cut by a key ncurses named", U"\x1b[2" + std::u32string(1, NamedUp), "Up"},
        {"overlong parameters, still whole", U"\x1b[" + longParameters + U"~x", "x"},
        {"a parameter after an intermediate", U"\x1b[1 1Ax", "x"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.What);
        EXPECT_EQ(KeysOf(each.Input), each.Keys);
    }
}

TEST(TerminalInputTest, WaitsOnlyWhileSomethingIsUnderWay) {
    console::TerminalInput parser;
    EXPECT_FALSE(parser.Waiting());
    for (const char32_t character : std::u32string_view(U"\x1b[2")) {
        parser.Take(character);
        EXPECT_TRUE(parser.Waiting());
    }
    parser.Take(U'~');
    EXPECT_FALSE(parser.Waiting());
    EXPECT_TRUE(parser.HasKey());
}

}  // namespace
