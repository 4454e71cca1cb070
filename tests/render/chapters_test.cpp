#include "render/chapters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"
#include "console/sound_settings.h"
#include "morse/sender.h"
#include "render/render.h"
#include "support/temporary_folder.h"

namespace {

struct Pieces final : render::ChapterCutter::Sink {
    std::vector<std::string> Texts;
    std::vector<double> Ticks;
    bool Open = false;

    void Text(std::string_view text) override {
        if (!Open) Texts.emplace_back();
        Open = true;
        Texts.back() += text;
    }
    void EndPiece(double ticks) override {
        EXPECT_TRUE(Open);
        Open = false;
        Ticks.push_back(ticks);
    }
};

// Fed as the text file hands a text out: a carriage return and a line feed after it are one
// line end; every other byte, a lone line feed among them, is a character, and so is a
// carriage return right after a lone line feed.
Pieces Cut(const std::string& text, const render::ChapterRules& rules) {
    Pieces pieces;
    render::ChapterCutter cutter(rules, pieces);
    bool afterLoneLineFeed = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && !afterLoneLineFeed) {
            cutter.LineEnd();
            if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
            afterLoneLineFeed = false;
        } else {
            cutter.Character(static_cast<unsigned char>(text[at]));
            afterLoneLineFeed = text[at] == '\n';
        }
    }
    cutter.Finish();
    EXPECT_FALSE(pieces.Open);
    return pieces;
}

using Texts = std::vector<std::string>;

// The program's rhythm: a dot a tick, a dash four, each with a tick after it, then the
// character gap given; a blank is the fixed six ticks.
std::function<render::CharacterLength(unsigned char)> ProgramRhythm(double characterGap) {
    return [characterGap](unsigned char character) -> render::CharacterLength {
        if (character == ' ') return {0.0, 6.0};
        const morse::Sender sender{console::SoundSettings{}};
        return {sender.CodeLength(static_cast<char>(std::toupper(character))), characterGap};
    };
}

render::ChapterRules Headings() {
    render::ChapterRules rules;
    rules.AtHeadings = true;
    rules.LengthOf = ProgramRhythm(18.2);
    return rules;
}

TEST(ChapterCutterTest, APieceBeginsAtEachHeading) {
    struct Case {
        const char* Name;
        std::string Text;
        Texts Expected;
    };
    const Case cases[] = {
        {"the word Chapter, a title under it",
         "Title page\r\n\r\nCHAPTER I.\r\nDown the hole\r\n\r\nAlice was\r\n\r\n"
         "CHAPTER II.\r\nmore\r\n",
         {"Title page\r\n\r\n", "CHAPTER I.\r\nDown the hole\r\n\r\nAlice was\r\n\r\n",
          "CHAPTER II.\r\nmore\r\n"}},
        {"in any case, with Unix line ends",
         "intro\n\nChapter 1\n\ntext\n\n  chapter two\nmore\n",
         {"intro\n\n", "Chapter 1\n\ntext\n\n", "  chapter two\nmore\n"}},
        {"capitals alone between blank lines",
         "a\n\nSTAVE ONE.\n\nb\n\nII\n\nc",
         {"a\n\n", "STAVE ONE.\n\nb\n\n", "II\n\nc"}},
        {"a silent start goes nowhere", "\r\n \r\n\r\nCHAPTER I\r\nx\r\n", {"CHAPTER I\r\nx\r\n"}},
        {"none at all", "no heading here\r\nat all", {"no heading here\r\nat all"}},
        {"code page characters as UTF-8", "caf\x82\r\n", {"caf\u00e9\r\n"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(Cut(test.Text, Headings()).Texts, test.Expected);
    }
}

TEST(ChapterCutterTest, LinesThatAreNoHeadings) {
    const std::string noHeadings[] = {
        "a\n\n\"No,\" said he.\n\nb",                       // small letters, no Chapter
        "a\n\nNOTE\ncontinues here\n",                      // capitals, no blank line after
        "a\nBIG\n\nb",                                      // capitals, no blank line before
        "a\n\n" + std::string(61, 'X') + "\n\nb",           // too long
        "a\n\n* * *\n\nb",                                  // no letter
        "a\n\nChapters of my life\n\nb",                    // another word
        "a\n\nCHAPTER\x01I\n\nb",                           // a control character
        "a\n\nTHE END",                                     // the end of the text
        "a\n\n" + std::string(70, ' ') + "CHAPTER I\n\nb",  // too long, if blank at first
    };
    for (const std::string& text : noHeadings) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Cut(text, Headings()).Texts, Texts{text});
    }
}

// Here a character gap of a tick: an E lasts 3, a blank 6.
TEST(ChapterCutterTest, APieceEndsAtABlankOrALineEndOnceItIsLongEnough) {
    const render::ChapterRules rules{.Longest = 10.0, .LengthOf = ProgramRhythm(1.0)};
    const Pieces blanks = Cut("e e e e e", rules);
    EXPECT_EQ(blanks.Texts, (Texts{"e e ", "e e ", "e"}));
    EXPECT_EQ(blanks.Ticks, (std::vector<double>{18.0, 18.0, 3.0}));
    EXPECT_EQ(Cut("eeee\r\neeee", rules).Texts, (Texts{"eeee\r\n", "eeee"}));
    EXPECT_EQ(Cut("eeeeeeee", rules).Texts, Texts{"eeeeeeee"});
    const render::ChapterRules both{
        .AtHeadings = true, .Longest = 30.0, .LengthOf = ProgramRhythm(1.0)};
    EXPECT_EQ(Cut("e\n\nII\n\neeeeeeeeee eeee", both).Texts,
              (Texts{"e\n\n", "II\n\neeeeeeeeee ", "eeee"}));
}

// The rhythm the cutter counts is the one the render sends: the same length, to the sample.
TEST(ChapterCutterTest, ItsRhythmIsTheRendersOwn) {
    const std::string text = "paris 73, x% q\r\n";
    testing_support::TemporaryFolder folder("vekmc1_chapters_");
    {
        std::FILE* file = std::fopen((folder / "text.txt").c_str(), "wb");
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    render::Request request;
    request.Input = (folder / "text.txt").string();
    request.Output = (folder / "text.wav").string();
    request.Spacing = 2;
    ASSERT_EQ(render::Render(request, [] { return 0; }).Status, 0);
    const Pieces pieces = Cut(text, {.Longest = 1e9, .LengthOf = ProgramRhythm(6.0)});
    ASSERT_EQ(pieces.Ticks.size(), 1u);
    const double frames = pieces.Ticks[0] * 48000.0 * 5.0 / 91.0;
    EXPECT_NEAR(static_cast<double>(analysis::ReadWav(request.Output).Samples.size()), frames, 1.0);
}

}  // namespace
