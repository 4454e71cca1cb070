#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "console/random.h"
#include "console/setup_error.h"
#include "material/word_list.h"
#include "material/words.h"

namespace {

using namespace material;

constexpr std::string_view Everything = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string Drawn(std::string_view characters, std::uint32_t seed, int count) {
    console::Random random;
    random.SeedWith(seed);
    WordDrawer drawer(characters);
    std::string words;
    for (int k = 0; k < count; ++k) {
        if (k > 0) words += ' ';
        words += drawer.Draw(random);
    }
    return words;
}

TEST(WordsTest, TheListHoldsAThousandEnglishWordsAndTheAbbreviationsOfTheAir) {
    EXPECT_GE(EnglishWords().size(), 1000u);
    std::set<std::string_view> seen;
    for (const auto list : {EnglishWords(), AirWords()}) {
        for (const WordCount& entry : list) {
            SCOPED_TRACE(entry.Word);
            EXPECT_TRUE(seen.insert(entry.Word).second) << "twice in the list";
            EXPECT_TRUE(std::all_of(entry.Word.begin(), entry.Word.end(), [](char c) {
                return std::isupper(static_cast<unsigned char>(c)) ||
                       std::isdigit(static_cast<unsigned char>(c));
            }));
            EXPECT_GT(entry.Count, 0u);
        }
    }
    // The English counts run down the list as the source ranks them.
    EXPECT_TRUE(std::is_sorted(EnglishWords().begin(), EnglishWords().end(),
                               [](const auto& a, const auto& b) { return a.Count > b.Count; }));
    for (const char* word : {"CQ", "DE", "RST", "UR", "FB", "OM", "TNX", "ES", "HR", "WX", "RIG",
                             "ANT", "PWR", "73"}) {
        EXPECT_TRUE(seen.count(word)) << word;
    }
}

TEST(WordsTest, ALessonDrawsOnlyWordsOfItsCharacters) {
    struct Case {
        const char* Name;
        std::string_view Characters;
        std::size_t Fewest;  // words the lesson must have at least
    };
    const Case cases[] = {
        {"lesson 1", "KM", 1},    // K, the invitation to send
        {"lesson 3", "KMUR", 3},  // K, R and UR
        {"lesson 5", "KMURES", 10},
        {"lesson 12", "KMURESNAPTLWI", 200},
        {"figures and letters", "ES73", 2},  // ES, 73
        {"everything", Everything, 1200},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        WordDrawer drawer(test.Characters);
        EXPECT_GE(drawer.Size(), test.Fewest);
        console::Random random;
        random.SeedWith(5);
        for (int k = 0; k < 2000; ++k) {
            const std::string_view word = drawer.Draw(random);
            ASSERT_EQ(word.find_first_not_of(test.Characters), std::string_view::npos) << word;
        }
    }
    EXPECT_THROW(WordDrawer("Q"), console::SetupError);
    EXPECT_THROW(WordDrawer(""), console::SetupError);
}

TEST(WordsTest, CommonWordsComeMostOftenAndNoWordTwiceInARow) {
    console::Random random;
    random.SeedWith(11);
    WordDrawer drawer(Everything);
    std::map<std::string_view, int> counts;
    std::string_view last;
    constexpr int Draws = 200'000;
    for (int k = 0; k < Draws; ++k) {
        const std::string_view word = drawer.Draw(random);
        ASSERT_NE(word, last) << "at draw " << k;
        ++counts[word];
        last = word;
    }
    double total = 0;
    for (const auto list : {EnglishWords(), AirWords()}) {
        for (const WordCount& entry : list) total += WordWeight(entry.Count);
    }
    // Each word as often as its weight says, to within the noise of this many draws (the word
    // just drawn being left out shifts the commonest by well under 1%).
    for (const WordCount& entry : EnglishWords().subspan(0, 5)) {
        SCOPED_TRACE(entry.Word);
        const double expected = Draws * WordWeight(entry.Count) / total;
        EXPECT_NEAR(counts[entry.Word], expected, expected * 0.06);
    }
    EXPECT_GT(counts["YOU"], 15 * counts["SEARCH"]);  // the square root of a 600-fold count
    EXPECT_LT(counts["YOU"], 40 * counts["SEARCH"]);
    EXPECT_GT(counts.size(), 1200u);  // nearly every word came
}

TEST(WordsTest, TheSameSeedGivesTheSameWords) {
    EXPECT_EQ(Drawn(Everything, 3, 40), Drawn(Everything, 3, 40));
    EXPECT_NE(Drawn(Everything, 3, 40), Drawn(Everything, 4, 40));
    // A golden for one seed: a change in the list, its weights or the drawing shows here.
    EXPECT_EQ(Drawn("KMURESNAPTLWI", 1, 12), "MAKE EL PARENTS RST I WE SEE MNI IN LIKE IT MAKE");
}

}  // namespace
