#include <gtest/gtest.h>

#include <string>

#include "practice/scoring.h"

namespace {

using namespace practice;

// The line-up written as two rows, the sent above the typed, with "-" for the gap of a missed
// or an extra character, and a third row marking each column: "." right, "x" taken for
// another, "m" missed, "+" extra.
std::string Drawn(const std::vector<Column>& columns) {
    std::string sent, typed, marks;
    for (const Column& column : columns) {
        sent += column.Sent ? column.Sent : '-';
        typed += column.Typed ? column.Typed : '-';
        marks += ".xm+"[static_cast<int>(column.How)];
    }
    return sent + "/" + typed + "/" + marks;
}

TEST(ScoringTest, AnswersAreLinedUpByTheFewestEdits) {
    struct Case {
        const char* Name;
        const char* Sent;
        const char* Typed;
        const char* Drawn;
    };
    const Case cases[] = {
        {"all right", "KMRSU", "KMRSU", "KMRSU/KMRSU/....."},
        // One missed character costs that character, not every one after it.
        {"a missed character", "KMRSU", "KMSU", "KMRSU/KM-SU/..m.."},
        {"the first missed", "KMRSU", "MRSU", "KMRSU/-MRSU/m...."},
        {"an extra character", "KMRS", "KMXRS", "KM-RS/KMXRS/..+.."},
        // A swapped pair costs two either way. Once, the tie went to two characters taken for
        // another, which cost the learner a character copied right; now the most right wins.
        {"a swapped pair", "KMRSU", "KMSRU", "KMRS-U/KM-SRU/..m.+."},
        {"a swapped pair first", "UKMUU", "KUMUU", "UK-MUU/-KUMUU/m.+..."},
        {"an empty answer", "KMR", "", "KMR/---/mmm"},
        {"all wrong", "KMR", "EST", "KMR/EST/xxx"},
        {"short and wrong", "KMRSU", "KX", "KMRSU/KX---/.xmmm"},
        {"a missed one and an extra at the end", "KMRSU", "KRSUE", "KMRSU-/K-RSUE/.m...+"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(Drawn(Align(test.Sent, test.Typed)), test.Drawn);
    }
}

TEST(ScoringTest, TheTallyCountsEachSentCharacterAndTheExtras) {
    Tally tally;
    tally.Add(Align("HSHSE", "SSHE"));  // H taken for S, one S missed
    tally.Add(Align("HH", "SHT"));      // H taken for S, one right, T extra
    EXPECT_EQ(tally.Sent(), 7);
    EXPECT_EQ(tally.Right(), 4);
    EXPECT_EQ(tally.Extra, 1);
    EXPECT_EQ(tally.Characters.at('H'), (CharacterScore{4, 2, 0}));
    EXPECT_EQ(tally.Characters.at('S'), (CharacterScore{2, 1, 1}));
    EXPECT_EQ(tally.Characters.at('E'), (CharacterScore{1, 1, 0}));
    const std::vector<Confusion> most = MostFrequent(tally.Confusions, 3);
    ASSERT_EQ(most.size(), 1u);
    EXPECT_EQ(most[0].Sent, 'H');
    EXPECT_EQ(most[0].Typed, 'S');
    EXPECT_EQ(most[0].Count, 2);
    // 89.9% shows as 89: a figure on the screen never passes what the rule does not.
    EXPECT_EQ(Percent(899, 1000), 89);
    EXPECT_EQ(Percent(0, 0), 0);
}

}  // namespace
