#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/code_page.h"
#include "console/key_mapping.h"

namespace {

using console::AsciiStandIn;
using console::CodePageByte;
using console::UnicodeGlyph;

TEST(CodePageTest, GlyphSpotChecks) {
    struct Case {
        int Byte;
        char32_t Glyph;
        char StandIn;
    };
    const Case cases[] = {
        {0, U' ', ' '},        {1, U'\u263A', '@'},   {3, U'\u2665', '*'},   {7, U'\u2022', 'o'},
        {13, U'\u266A', 'd'},  {16, U'\u25BA', '>'},  {24, U'\u2191', '^'},  {27, U'\u2190', '<'},
        {31, U'\u25BC', 'v'},  {32, U' ', ' '},       {65, U'A', 'A'},       {126, U'~', '~'},
        {127, U'\u2302', '^'}, {128, U'\u00C7', 'C'}, {130, U'\u00E9', 'e'}, {156, U'\u00A3', 'L'},
        {176, U'\u2591', ':'}, {179, U'\u2502', '|'}, {186, U'\u2551', '|'}, {187, U'\u2557', '+'},
        {188, U'\u255D', '+'}, {196, U'\u2500', '-'}, {200, U'\u255A', '+'}, {201, U'\u2554', '+'},
        {205, U'\u2550', '='}, {219, U'\u2588', '#'}, {220, U'\u2584', '#'}, {223, U'\u2580', '#'},
        {225, U'\u00DF', 'B'}, {227, U'\u03C0', 'p'}, {249, U'\u2219', '.'}, {250, U'\u00B7', '.'},
        {254, U'\u25A0', '#'}, {255, U'\u00A0', ' '},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Byte);
        const auto byte = static_cast<unsigned char>(test.Byte);
        EXPECT_EQ(static_cast<std::uint32_t>(UnicodeGlyph(byte)),
                  static_cast<std::uint32_t>(test.Glyph));
        EXPECT_EQ(AsciiStandIn(byte), test.StandIn);
    }
}

TEST(CodePageTest, EveryByteHasItsOwnGlyphAndAPrintableStandIn) {
    std::set<char32_t> glyphs;
    for (int byte = 1; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto character = static_cast<unsigned char>(byte);
        const char32_t glyph = UnicodeGlyph(character);
        // Nothing the terminal would act on: no C0 or C1 control, no DEL.
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0));
        glyphs.insert(glyph);
        const char standIn = AsciiStandIn(character);
        EXPECT_TRUE(standIn >= 32 && standIn <= 126);
        if (byte >= 32 && byte < 127) {
            EXPECT_EQ(standIn, static_cast<char>(byte));
        }
    }
    EXPECT_EQ(glyphs.size(), 255u);  // a copying slip in the table shows as a duplicate
}

TEST(CodePageTest, TypedCharactersFindTheirCodePageByte) {
    for (int byte = 128; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto found = CodePageByte(UnicodeGlyph(static_cast<unsigned char>(byte)));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, byte);
    }
    EXPECT_FALSE(CodePageByte(U'\u20AC').has_value());  // the euro sign is not in the code page
    EXPECT_FALSE(CodePageByte(U'\U0001F600').has_value());
}

std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

TEST(KeyMappingTest, NamedKeys) {
    using console::NamedKey;
    struct Case {
        NamedKey Key;
        std::string Text;
    };
    const Case cases[] = {
        {NamedKey::F1, Extended(59)},     {NamedKey::F2, Extended(60)},
        {NamedKey::F5, Extended(63)},     {NamedKey::F8, Extended(66)},
        {NamedKey::F9, Extended(67)},     {NamedKey::F10, Extended(68)},
        {NamedKey::F11, Extended(133)},   {NamedKey::F12, Extended(134)},
        {NamedKey::Home, Extended(71)},   {NamedKey::Up, Extended(72)},
        {NamedKey::PageUp, Extended(73)}, {NamedKey::Left, Extended(75)},
        {NamedKey::Right, Extended(77)},  {NamedKey::End, Extended(79)},
        {NamedKey::Down, Extended(80)},   {NamedKey::PageDown, Extended(81)},
        {NamedKey::Insert, Extended(82)}, {NamedKey::Delete, Extended(83)},
        {NamedKey::Backspace, "\x08"},    {NamedKey::Enter, "\x0d"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Key));
        EXPECT_EQ(console::KeyTextFor(test.Key), test.Text);
    }
}

TEST(KeyMappingTest, TypedCharacters) {
    struct Case {
        char32_t Character;
        std::string Text;
    };
    const Case cases[] = {
        {U'a', "a"},         {U'Z', "Z"},         {U' ', " "},         {U'\r', "\x0d"},
        {U'\t', "\x09"},     {U'\x1b', "\x1b"},   {U'\b', "\x08"},     {U'\x7f', "\x08"},
        {U'\u00E9', "\x82"}, {U'\u00FC', "\x81"}, {U'\u00A3', "\x9c"}, {U'\u00DF', "\xe1"},
        {U'\u2550', "\xcd"}, {U'\u00B0', "\xf8"}, {U'\u20AC', ""},     {U'\u4E2D', ""},
        {U'\U0001F600', ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(test.Character));
        EXPECT_EQ(console::KeyTextFor(test.Character), test.Text);
    }
}

}  // namespace
