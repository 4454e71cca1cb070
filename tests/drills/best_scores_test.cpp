#include <gtest/gtest.h>

#include <string>

#include "drills/best_scores.h"

namespace {

using namespace drills;

BestScore At(long long score, int day) {
    char date[40];
    std::snprintf(date, sizeof date, "2026-12-%02dT20:00:00+0100", day);
    return {score, date};
}

TEST(BestScoresTest, ANewScoreTakesItsPlaceAmongTheTenBestOfItsKind) {
    BestScores scores;
    EXPECT_EQ(scores.Enter(RaceKind::Calls, At(500, 1)), 0u);
    EXPECT_EQ(scores.Enter(RaceKind::Calls, At(700, 2)), 0u);
    // As good as the best is not a new best: the earlier keeps its place.
    EXPECT_EQ(scores.Enter(RaceKind::Calls, At(700, 3)), 1u);
    EXPECT_EQ(scores.Enter(RaceKind::Calls, At(100, 4)), 3u);
    // The words have a table of their own.
    EXPECT_EQ(scores.Enter(RaceKind::Words, At(50, 5)), 0u);
    for (int day = 6; day < 12; ++day) scores.Enter(RaceKind::Calls, At(200 + day, day));
    ASSERT_EQ(scores.Of(RaceKind::Calls).size(), 10u);
    EXPECT_EQ(scores.Of(RaceKind::Calls).back(), At(100, 4));
    // An eleventh better than the last pushes it out; one no better stays out.
    EXPECT_EQ(scores.Enter(RaceKind::Calls, At(150, 12)), 9u);
    EXPECT_EQ(scores.Of(RaceKind::Calls).back(), At(150, 12));
    EXPECT_EQ(scores.Enter(RaceKind::Calls, At(150, 13)), std::nullopt);
    EXPECT_EQ(scores.Of(RaceKind::Calls).size(), 10u);
    EXPECT_EQ(scores.Of(RaceKind::Calls).front(), At(700, 2));
    EXPECT_EQ(scores.Of(RaceKind::Words).size(), 1u);
}

TEST(BestScoresTest, TheFileReadsBackAsItWasWrittenAndLinesThatDoNotReadAreLeftOut) {
    BestScores scores;
    scores.Enter(RaceKind::Calls, At(4321, 1));
    scores.Enter(RaceKind::Calls, At(1234, 2));
    scores.Enter(RaceKind::Words, At(999, 3));
    const std::string text = scores.Text();
    EXPECT_EQ(text,
              "vekmc1 race scores 1\n"
              "calls 4321 2026-12-01T20:00:00+0100\n"
              "calls 1234 2026-12-02T20:00:00+0100\n"
              "words 999 2026-12-03T20:00:00+0100\n");
    const BestScores read = BestScores::Parse(text);
    EXPECT_EQ(read.Of(RaceKind::Calls), scores.Of(RaceKind::Calls));
    EXPECT_EQ(read.Of(RaceKind::Words), scores.Of(RaceKind::Words));
    EXPECT_EQ(read.UnreadableLines(), 0);

    const BestScores edited = BestScores::Parse(
        "vekmc1 race scores 1\n"
        "calls 100 2026-12-01T20:00:00+0100\n"
        "calls 300 2026-12-02T20:00:00\n"  // out of order, and without an offset
        "races 500 2026-12-03T20:00:00+0100\n"
        "calls -5 2026-12-03T20:00:00+0100\n"
        "calls 12x 2026-12-03T20:00:00+0100\n"
        "calls 500 yesterday\n"
        "calls 500 2026-12-03T20:00:00+01\n"
        "calls 500\n"
        "\n"
        "words 7 2026-12-04T20:00:00-0500");  // the last line without its end
    EXPECT_EQ(edited.UnreadableLines(), 6);
    ASSERT_EQ(edited.Of(RaceKind::Calls).size(), 2u);
    EXPECT_EQ(edited.Of(RaceKind::Calls)[0].Score, 300);
    EXPECT_EQ(edited.Of(RaceKind::Calls)[1].Score, 100);
    EXPECT_EQ(edited.Of(RaceKind::Words).size(), 1u);

    std::string many(BestScoresHeader);
    many += '\n';
    for (int day = 1; day <= 12; ++day)
        many += "words " + std::to_string(day) + " " + At(0, day).Date + "\n";
    const BestScores twelve = BestScores::Parse(many);
    ASSERT_EQ(twelve.Of(RaceKind::Words).size(), 10u);
    EXPECT_EQ(twelve.Of(RaceKind::Words).back().Score, 3);
}

}  // namespace
