#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/program_error.h"
#include "console/setup_error.h"
#include "material/text_words.h"
#include "support/temporary_folder.h"

namespace {

using namespace material;

std::vector<std::string> AllWords(TextWords& words) {
    std::vector<std::string> all;
    while (const auto word = words.Next()) all.push_back(*word);
    return all;
}

TEST(TextWordsTest, EachWordOfATextIsOneAnswerAsItSounds) {
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Words;
        std::map<std::string, int> LeftOut = {};
        int WordsPassedOver = 0;
    };
    const Case cases[] = {
        {"marks stay with their words", "Hello, world. Over?", {"HELLO,", "WORLD.", "OVER?"}},
        {"lines and blanks of every kind", "one\r\ntwo\t three\n\n", {"ONE", "TWO", "THREE"}},
        {"a Unicode blank parts words", "no\u00A0break", {"NO", "BREAK"}},
        {"what does not sound is left out", "don't can't", {"DONT", "CANT"}, {{"'", 2}}},
        {"a word with nothing that sounds", "a \u2014 b \u2014", {"A", "B"}, {{"\u2014", 2}}, 2},
        {"prosigns", "73 <SK> de K1ABC<KN>", {"73", "<", "DE", "K1ABC("}},
        {"a byte order mark", "\uFEFFfirst", {"FIRST"}},
        {"nothing", "", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        std::istringstream text(test.Text);
        TextWords words(text);
        EXPECT_EQ(AllWords(words), test.Words);
        EXPECT_EQ(words.Report().Characters, test.LeftOut);
        EXPECT_EQ(words.Report().Words, test.WordsPassedOver);
    }
}

TEST(TextWordsTest, TheNoteNamesWhatWasLeftOutCommonestFirst) {
    struct Case {
        const char* Name;
        LeftOut What;
        std::string Note;
    };
    LeftOut many;
    for (const char* letter : {"\u00E0", "\u00E1", "\u00E2", "\u00E3", "\u00E4", "\u00E5", "\u00E6",
                               "\u00E7", "\u00E8", "\u00E9", "\u00EA", "\u00EB"}) {
        many.Characters[letter] = 1;
    }
    many.Characters["'"] = 5;
    const std::string leftOut = "left out, as they do not sound: ";
    const Case cases[] = {
        {"nothing", {}, ""},
        {"characters", {{{"'", 3}, {"\u00E9", 7}}, 0}, leftOut + "\u00E9 (7), ' (3)"},
        {"one word", {{}, 1}, "1 word with nothing that sounds was passed over"},
        {"both",
         {{{"-", 1}}, 2},
         leftOut + "- (1); 2 words with nothing that sounds were passed over"},
        {"control characters by their code points",
         {{{"\a", 1}, {"\u009B", 2}, {"\177", 3}}, 0},
         leftOut + "U+007F (3), U+009B (2), U+0007 (1)"},
        {"at most ten", many,
         leftOut + "' (5), \u00E0 (1), \u00E1 (1), \u00E2 (1), \u00E3 (1), \u00E4 (1), "
                   "\u00E5 (1), \u00E6 (1), \u00E7 (1), \u00E8 (1) and 3 more"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(LeftOutNote(test.What), test.Note);
    }
}

std::string SetupMessage(const std::string& path) {
    try {
        TextFileWords words(path);
    } catch (const console::SetupError& error) {
        return error.Message;
    }
    return "no error";
}

TEST(TextWordsTest, AFileThatCannotGiveWordsIsRefusedWithItsReason) {
    const testing_support::TemporaryFolder folder("vekmc1-text");
    std::ofstream(folder / "symbols.txt") << "\u2014 \u2026 \u00BF\n";
    const std::string path = folder.Path().string();
    struct Case {
        const char* Name;
        std::string Path;
        std::string Message;
    };
    const Case cases[] = {
        {"no such file", path + "/missing.txt",
         "vekmc1: cannot read the text '" + path + "/missing.txt': No such file or directory"},
        {"a folder", path, "vekmc1: cannot read the text '" + path + "': Is a directory"},
        {"nothing in it sounds", path + "/symbols.txt",
         "vekmc1: no word of the text '" + path + "/symbols.txt' can be sounded"},
        {"a name that would act on the terminal", path + "/\x1b[2J",
         "vekmc1: cannot read the text '" + path + "/\\x1B[2J': No such file or directory"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(SetupMessage(test.Path), test.Message);
    }
}

TEST(TextWordsTest, AFileGivesItsWordsInOrderAndReportsWhatItLeftOut) {
    const testing_support::TemporaryFolder folder("vekmc1-text");
    std::ofstream(folder / "book.txt") << "\u2014 Call me Ishmael.\nSome years ago\u2014";
    TextFileWords words((folder / "book.txt").string());
    std::vector<std::string> all;
    while (const auto word = words.Next()) all.push_back(*word);
    EXPECT_EQ(all, (std::vector<std::string>{"CALL", "ME", "ISHMAEL.", "SOME", "YEARS", "AGO"}));
    EXPECT_EQ(LeftOutNote(words.Report()),
              "left out, as they do not sound: \u2014 (2); 1 word with nothing that sounds "
              "was passed over");
}

}  // namespace
