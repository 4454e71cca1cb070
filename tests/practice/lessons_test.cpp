#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "practice/character_weights.h"
#include "practice/koch.h"
#include "practice/progress.h"

namespace {

using namespace practice;

TEST(LessonsTest, EachLessonAddsTheNextCharacterOfTheOrder) {
    EXPECT_EQ(LessonCharacters(1), "KM");
    EXPECT_EQ(NewestCharacter(1), 'M');
    EXPECT_EQ(LessonCharacters(2), "KMU");
    EXPECT_EQ(LessonCharacters(20), "KMURESNAPTLWIJZFOYVG5");
    // Lessons 1 to 35 keep the letters and figures they always had, so that a lesson kept in a
    // progress file means what it meant; the marks of the air follow.
    EXPECT_EQ(LessonCharacters(35), "KMURESNAPTLWIJZFOYVG5Q92H38B47C1D60X");
    const char marks[] = {'.', '=', ',', '/', '?'};
    for (int lesson = 36; lesson <= 40; ++lesson) {
        EXPECT_EQ(NewestCharacter(lesson), marks[lesson - 36]);
    }
    EXPECT_EQ(LastLesson, 40);
    // Every character copy practice sends, once each.
    std::string sorted(LessonCharacters(LastLesson));
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, ",./0123456789=?ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(LessonsTest, AChosenSetKeepsTheCharactersThatSoundOnce) {
    EXPECT_EQ(PracticeSet("hs5"), "HS5");
    EXPECT_EQ(PracticeSet("a b,a?B"), "AB,?");
    EXPECT_EQ(PracticeSet("!+(<>"), "+(<");  // the keys of <AR>, <KN> and <SK>
    EXPECT_EQ(PracticeSet("\xc3\xa9"), "");  // é: two bytes, neither a letter
}

// A drill with a prosign's key says which prosign it stands for; = is the mark and <BT> alike.
TEST(LessonsTest, TheProsignsKeysAreNamedBesideADrill) {
    EXPECT_EQ(ProsignKeysLine("KMURES"), "");
    EXPECT_EQ(ProsignKeysLine(LessonCharacters(37)), "Prosigns: <BT> =");
    EXPECT_EQ(ProsignKeysLine("(+K<="), "Prosigns: <AR> +  <SK> <  <BT> =  <KN> (");
}

// A history of one session in which each character was sent 100 times with the given number
// right.
History OneSession(const std::map<char, int>& right) {
    SessionRecord session;
    session.Lesson = 1;
    for (const auto& [character, count] : right) {
        session.Score.Characters[character] = {100, count, 100 - count};
    }
    return History({session});
}

TEST(LessonsTest, TheNewestAndTheWeakCharactersAreDrawnMoreOften) {
    struct Case {
        const char* Name;
        int RightOf100;  // the character's recent accuracy; -1 for none
        bool Newest;
        double Weight;
    };
    const Case cases[] = {
        {"not practised yet", -1, false, 1.0},
        {"the newest", -1, true, 2.0},
        {"at 90%", 90, false, 1.0},
        {"at 85%: 15% wrong", 85, false, 1.5},
        {"at 75%: 25% wrong", 75, false, 2.5},
        {"at 70%: three times", 70, false, 3.0},
        {"at 40%: at most three times", 40, false, 3.0},
        {"the newest at 85%: at most three times", 85, true, 3.0},
        {"the newest at 95%", 95, true, 2.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const History history =
            test.RightOf100 < 0 ? History{} : OneSession({{'K', test.RightOf100}});
        const std::vector<Weight> weights =
            CharacterWeights("KM", test.Newest ? 'K' : '\0', history);
        ASSERT_EQ(weights.size(), 2u);
        EXPECT_EQ(weights[0].Character, 'K');
        EXPECT_DOUBLE_EQ(weights[0].Value, test.Weight);
        EXPECT_DOUBLE_EQ(weights[1].Value, 1.0);
    }
}

TEST(LessonsTest, DrawnWithAFixedSeedTheNewestComesOutAboutTwiceAsOften) {
    const Drill lesson = LessonDrill(4);  // K M U R E, E the newest
    WeightedGroups groups(CharacterWeights(lesson.Characters, lesson.Newest, {}), 12345);
    std::map<char, int> counts;
    for (int group = 0; group < 2000; ++group) {
        for (const char character : groups.Next(5)) ++counts[character];
    }
    EXPECT_EQ(counts.size(), 5u);
    for (const char character : std::string("KMUR")) {
        SCOPED_TRACE(character);
        EXPECT_NEAR(static_cast<double>(counts['E']) / counts[character], 2.0, 0.15);
    }
}

// The groups of a seed are pinned: a change to the generator or to the weights shows here
// before a learner finds that --seed no longer gives the groups it gave.
TEST(LessonsTest, ASeedGivesTheGroupsItAlwaysGave) {
    const struct {
        const char* Name;
        History Kept;
        std::vector<std::string> Groups;
    } cases[] = {
        {"no history", {}, {"MSUSS", "SKERK", "SEMSS", "URKSS"}},
        {"K weak at 70%", OneSession({{'K', 70}}), {"KEMSS", "SKEUK", "SRKSS", "KRKSE"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        const Drill lesson = LessonDrill(5);
        WeightedGroups groups(CharacterWeights(lesson.Characters, lesson.Newest, test.Kept), 2026);
        std::vector<std::string> drawn;
        for (std::size_t k = 0; k < test.Groups.size(); ++k) drawn.push_back(groups.Next(5));
        EXPECT_EQ(drawn, test.Groups);
    }
}

}  // namespace
