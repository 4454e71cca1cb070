#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drills/race.h"

namespace {

using namespace drills;

TEST(RaceTest, ACallEarnsItsLengthTimesTheSpeedLessForEachCharacterWrong) {
    struct Case {
        const char* Name;
        const char* Sent;
        const char* Typed;
        double Speed;
        bool Repeated;
        int Wrong;
        int Points;
    };
    const Case cases[] = {
        {"right", "K1ABC", "K1ABC", 20, false, 0, 100},
        {"right, heard again", "K1ABC", "K1ABC", 20, true, 0, 50},
        {"one taken for another", "K1ABC", "K1ABD", 20, false, 1, 20},
        {"one missed", "K1ABC", "K1AB", 20, false, 1, 20},
        {"one extra", "K1ABC", "K1ABCX", 20, false, 1, 20},
        // Lined up, a character left out costs one, not every one after it.
        {"one missed early", "DL1ABC", "D1ABC", 20, false, 1, 24},
        {"two wrong", "K1ABC", "K1XBD", 20, false, 2, 10},
        {"three wrong, rounded", "K1ABC", "X1YBZ", 20, false, 3, 7},
        {"four wrong earn nothing", "K1ABC", "X2YBZ", 20, false, 4, 0},
        {"nothing typed", "K1ABC", "", 20, false, 5, 0},
        {"one wrong, heard again", "K1ABC", "K1ABD", 20, true, 1, 10},
        {"a long call at a speed with a fraction", "EA8/DL1ABC", "EA8/DL1ABC", 22.5, false, 0, 225},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const int wrong = CharactersWrong(test.Sent, test.Typed);
        EXPECT_EQ(wrong, test.Wrong);
        EXPECT_EQ(CallPoints(std::string(test.Sent).size(), test.Speed, wrong, test.Repeated),
                  test.Points);
    }
}

TEST(RaceTest, TheSpeedRisesWithEachCallRightAndFallsWithEachWrongWithinItsBounds) {
    struct Answer {
        const char* Typed;
        bool Repeated;
        double SpeedAfter;
        long long ScoreAfter;
    };
    struct Case {
        const char* Name;
        double Start;
        std::vector<Answer> Answers;
        double TopSpeed;
    };
    // Every call is K1ABC, five characters.
    const Case cases[] = {
        {"up, up, down",
         20,
         {{"K1ABC", false, 22, 100}, {"K1ABC", true, 24, 155}, {"K1ABD", false, 22, 155 + 24}},
         22},
        {"a partly right call still lowers the speed",
         30,
         {{"K1ABD", false, 28, 30}, {"", false, 26, 30}},
         0},
        {"never below 5", 6, {{"X", false, 5, 0}, {"X", false, 5, 0}, {"K1ABC", false, 7, 25}}, 5},
        {"never above 100", 99, {{"K1ABC", false, 100, 495}, {"K1ABC", false, 100, 995}}, 100},
        {"a start out of bounds is brought in", 2, {{"K1ABC", false, 7, 25}}, 5},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Race race(test.Start, static_cast<int>(test.Answers.size()));
        for (const Answer& answer : test.Answers) {
            EXPECT_FALSE(race.Finished());
            race.Answer("K1ABC", answer.Typed, answer.Repeated);
            EXPECT_EQ(race.Speed(), answer.SpeedAfter) << answer.Typed;
            EXPECT_EQ(race.Score(), answer.ScoreAfter) << answer.Typed;
        }
        EXPECT_TRUE(race.Finished());
        EXPECT_EQ(race.TopSpeed(), test.TopSpeed);
    }
}

TEST(RaceTest, EachAnswerIsKeptWithTheSpeedItWasSentAt) {
    Race race(20);
    EXPECT_EQ(race.Calls(), 50);
    race.Answer("DL1ABC", "DL1ABC", false);
    race.Answer("JA1XYZ", "JA1XY", true);
    ASSERT_EQ(race.Results().size(), 2u);
    const CallResult& missed = race.Results()[1];
    EXPECT_EQ(missed.Sent, "JA1XYZ");
    EXPECT_EQ(missed.Typed, "JA1XY");
    EXPECT_EQ(missed.Speed, 22);
    EXPECT_TRUE(missed.Repeated);
    EXPECT_EQ(missed.Wrong, 1);
    EXPECT_FALSE(missed.Right());
    EXPECT_EQ(missed.Points, 13);  // 6 x 22 / 5 / 2 = 13.2
    EXPECT_EQ(SpeedText(22), "22");
    EXPECT_EQ(SpeedText(22.5), "22.5");
}

}  // namespace
