#include "keying/fist_score.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "keying/fist_decoder.h"
#include "keying/synthetic_fist.h"
#include "morse/code_table.h"

namespace keying {
namespace {

using synthetic::FistShape;

const TimePoint Start = TimePoint{} + std::chrono::seconds(10);

// The decoder after a whole fist: every key event, then every decision, then the end.
void Decode(FistDecoder& decoder, const synthetic::Fist& fist) {
    for (const KeyEvent& event : fist.Events) {
        decoder.Take(event);
        decoder.Advance(event.At);
    }
    decoder.Finish();
}

TEST(FistScore, MeasuresEachProportionAndItsSpread) {
    struct Case {
        std::string Name;
        FistShape Shape;
        double Wpm;
        double Dash, CharacterGap, WordGap;
        double Spread;           // of every kind
        double SpreadTolerance;  // in percentage points
    };
    // Uniform +-20% has a standard deviation of 20 / sqrt(3) = 11.5%.
    const Case cases[] = {
        {"a perfect fist", {20, 20, 3, 0}, 20, 3, 3, 7, 0, 0.5},
        {"a heavy fist with long spaces", {18, 18, 3.5, 0, 4.5, 9}, 18, 3.5, 4.5, 9, 0, 1.5},
        {"an uneven fist", {25, 25, 3, 0.2}, 25, 3, 3, 7, 11.5, 2.5},
        {"a fist that speeds up is not uneven for it", {15, 25, 3, 0}, 0, 3, 3, 7, 0, 3.5},
    };
    const std::string text = synthetic::RandomWords(600, 7);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Name);
        FistDecoder decoder;
        Decode(decoder, synthetic::KeyTheText(text, row.Shape, 3, Start));
        const FistScore score = ScoreFist(decoder, text);
        ASSERT_EQ(score.Right, score.Sent);
        if (row.Wpm > 0) {
            EXPECT_NEAR(score.Wpm, row.Wpm, row.Wpm * 0.01);
        } else {
            EXPECT_GT(score.Wpm, row.Shape.StartWpm);
            EXPECT_LT(score.Wpm, row.Shape.EndWpm);
        }
        const struct {
            const char* Kind;
            Proportion Measured;
            double Ratio;
        } proportions[] = {{"dot", score.Dot, 1},
                           {"dash", score.Dash, row.Dash},
                           {"element gap", score.ElementGap, 1},
                           {"character gap", score.CharacterGap, row.CharacterGap},
                           {"word gap", score.WordGap, row.WordGap}};
        for (const auto& proportion : proportions) {
            SCOPED_TRACE(proportion.Kind);
            EXPECT_GT(proportion.Measured.Count, 50);
            EXPECT_NEAR(proportion.Measured.Ratio, proportion.Ratio, proportion.Ratio * 0.03);
            EXPECT_NEAR(proportion.Measured.SpreadPercent, row.Spread, row.SpreadTolerance);
        }
    }
}

TEST(FistScore, AStandardFistSitsOnTheIdealLengthsAndItsStandardSpeed) {
    const std::string text = "PARIS PARIS PARIS";
    FistDecoder decoder;
    Decode(decoder, synthetic::KeyTheText(text, FistShape{20, 20, 3, 0}, 1, Start));
    const FistScore score = ScoreFist(decoder, text);
    EXPECT_NEAR(score.EffectiveWpm, 20, 0.01);
    EXPECT_EQ(score.Sent, 15);
    EXPECT_EQ(score.Right, 15);
    EXPECT_TRUE(score.MostMisSent.empty());
    // PARIS: 10 dots and 4 dashes, 9 element gaps, 4 character gaps; 2 word gaps between three.
    std::vector<int> marks(24, 0);
    marks[4] = 3 * 10;
    marks[12] = 3 * 4;
    std::vector<int> spaces(40, 0);
    spaces[4] = 3 * 9;
    spaces[12] = 3 * 4;
    spaces[28] = 2;
    EXPECT_EQ(score.Marks.Counts, marks);
    EXPECT_EQ(score.Spaces.Counts, spaces);
    EXPECT_EQ(score.Marks.BinDots, 0.25);
    EXPECT_EQ(score.Marks.Ideals, (std::vector<double>{1, 3}));
    EXPECT_EQ(score.Spaces.Ideals, (std::vector<double>{1, 3, 7}));
}

// The text's patterns, a space between characters and '/' between words; '*' stands for ..--,
// which is no character.
std::string PatternsOf(std::string_view text) {
    std::string patterns;
    for (const char character : text) {
        if (!patterns.empty() && patterns.back() != '/') patterns += character == ' ' ? "" : " ";
        if (character == ' ') {
            patterns += '/';
        } else if (character == '*') {
            patterns += "..--";
        } else {
            patterns += *morse::LookUp(std::string_view(&character, 1));
        }
    }
    return patterns;
}

// The patterns keyed at 20 WPM, exactly.
synthetic::Fist KeyPatterns(std::string_view patterns) {
    const auto dot = std::chrono::milliseconds(60);
    synthetic::Fist fist{"", {}, Start};
    TimePoint time = Start;
    for (std::size_t index = 0; index < patterns.size(); ++index) {
        const char mark = patterns[index];
        if (mark == ' ') time += 2 * dot;
        if (mark == '/') time += 6 * dot;
        if (mark != '.' && mark != '-') continue;
        fist.Events.push_back({true, time});
        time += mark == '-' ? 3 * dot : dot;
        fist.Events.push_back({false, time});
        fist.End = time;
        time += dot;
    }
    return fist;
}

TEST(FistScore, NamesTheCharactersMisSentWithWhatWasReadForThem) {
    struct Case {
        std::string Name;
        std::string Target;
        std::string Sent;
        std::vector<MisSent> Expected;
        int Right;
    };
    const Case cases[] = {
        {"one dot too many", "PARIS HELLO", "PARIS 5ELLO", {{'H', '5', ".....", 1}}, 9},
        {"the most frequent first",
         "SEE THE SEA",
         "5EE 5HE 5EA",
         {{'S', '5', ".....", 2}, {'T', '5', ".....", 1}},
         6},
        {"two characters run together", "AN", "P", {{'A', 'P', ".--.", 1}, {'N', '\0', "", 1}}, 0},
        {"a pattern of no character", "IT", "I*", {{'T', '*', "..--", 1}}, 1},
        {"an extra character is no character mis-sent", "TEST", "TEEST", {}, 4},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Name);
        FistDecoder decoder;
        Decode(decoder, KeyPatterns(PatternsOf(row.Sent)));
        const FistScore score = ScoreFist(decoder, row.Target);
        EXPECT_EQ(score.MostMisSent, row.Expected);
        EXPECT_EQ(score.Right, row.Right);
    }
}

}  // namespace
}  // namespace keying
