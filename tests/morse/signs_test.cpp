#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morse/code_table.h"
#include "morse/signs.h"

namespace {

using morse::AirCode;
using morse::SoundsOfText;
using morse::TextOfSounds;

TEST(SignsTest, TheMarksAndProsignsHaveTheirInternationalCodes) {
    struct Case {
        char Key;
        const char* Code;
    };
    const Case cases[] = {
        {'.', ".-.-.-"}, {',', "--..--"}, {'/', "-..-."}, {'?', "..--.."},
        {'=', "-...-"},  {'+', ".-.-."},  {'(', "-.--."}, {morse::EndOfWorkKey, "...-.-"},
        {'A', ".-"},     {'0', "-----"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Key);
        EXPECT_EQ(AirCode(test.Key), std::string_view(test.Code));
    }
    EXPECT_FALSE(AirCode('a'));  // the sounds are upper case
    EXPECT_FALSE(AirCode(')'));
    EXPECT_FALSE(AirCode(' '));
    // The main program's table knows none of them: its screens sound letters and figures only.
    for (const morse::CodeEntry& sign : morse::SignTable) {
        EXPECT_FALSE(morse::LookUp(std::string(1, sign.Character))) << sign.Character;
    }
}

TEST(SignsTest, ATextSoundsAsItsLettersFiguresMarksAndProsigns) {
    struct Case {
        const char* Name;
        std::string Text;
        std::string Sounds;
        std::vector<std::string> Unsounded;
    };
    const Case cases[] = {
        {"prosigns by their keys", "cq de k1abc <AR> <bt> <Kn> <sk>", "CQ DE K1ABC + = ( <", {}},
        {"a prosign inside a word", "K1ABC<KN>", "K1ABC(", {}},
        {"the marks", "R, 73. 5/9? =", "R, 73. 5/9? =", {}},
        {"blanks of every kind, one gap", " \tA  B\r\nC\v\f ", "A B C", {}},
        {"Unicode blanks", "A\u00A0B\u2003C\u3000D", "A B C D", {}},
        {"a byte order mark passed over", "\uFEFFCQ", "CQ", {}},
        {"what has no code is reported", "don't (x)", "DONT (X", {"'", ")"}},
        {"a character beyond ASCII, whole", "caf\u00E9 \u2014", "CAF", {"\u00E9", "\u2014"}},
        {"a prosign not known here", "<HH> ok", "OK", {"<HH>"}},
        {"a bare end-of-work key", "1 < 2 <", "1 2", {"<", "<"}},
        {"not a prosign: too long", "<ABCDE>", "ABCDE", {"<", ">"}},
        {"bytes that are not UTF-8", "A\377B\303C\355\240\200", "ABC",
         std::vector<std::string>(5, "\uFFFD")},
        {"a control character", "A\007B", "AB", {"\007"}},
        {"nothing at all", "", "", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const morse::SoundedText sounded = SoundsOfText(test.Text);
        EXPECT_EQ(sounded.Sounds, test.Sounds);
        EXPECT_EQ(sounded.Unsounded, test.Unsounded);
    }
}

// A text that is a piece of a longer one says whether a blank parts it from what comes before
// and after, which its sounds alone cannot show; what has no code does not hide a blank.
TEST(SignsTest, APieceOfATextSaysWhetherABlankPartsItFromTheNext) {
    struct Case {
        std::string Text;
        bool Before;
        bool After;
    };
    const Case cases[] = {
        {"A", false, false},
        {" A", true, false},
        {"A\t", false, true},
        {"\u00A0A B\u3000", true, true},
        {"\u00E9 A \u00E9", true, true},
        {" ", true, true},
        {"", false, false},
        {"<HH>", false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text);
        const morse::SoundedText sounded = SoundsOfText(test.Text);
        EXPECT_EQ(sounded.BlankBefore, test.Before);
        EXPECT_EQ(sounded.BlankAfter, test.After);
    }
}

TEST(SignsTest, TheScreenShowsTheProsignsByName) {
    EXPECT_EQ(TextOfSounds("CQ DE K1ABC +"), "CQ DE K1ABC <AR>");
    EXPECT_EQ(TextOfSounds("K1ABC( <"), "K1ABC<KN> <SK>");
    EXPECT_EQ(TextOfSounds("RST 599 = NAME"), "RST 599 = NAME");  // = is also the mark
    // A text written with prosigns comes back as it was written.
    const std::string text = "UR RST 579 <BT> NAME JOE <BT> HW? <AR> K1ABC DE W2XYZ <KN>";
    EXPECT_EQ(TextOfSounds(SoundsOfText(text).Sounds),
              "UR RST 579 = NAME JOE = HW? <AR> K1ABC DE W2XYZ <KN>");
}

}  // namespace
