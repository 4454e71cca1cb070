#include <gtest/gtest.h>

#include <map>
#include <string>

#include "drills/instant.h"

namespace {

using namespace drills;
using namespace std::chrono_literals;
using console::TimePoint;

TEST(InstantTest, SoundFollowsOnBehindWhatStillPlaysAndStartsAtOnceAfterADrySpell) {
    SoundSchedule schedule;
    const TimePoint start = TimePoint(10s);
    EXPECT_EQ(schedule.Queue(start, 300ms), start);
    EXPECT_EQ(schedule.End(), start + 300ms);
    // Queued before the first has ended: behind it, not from now.
    EXPECT_EQ(schedule.Queue(start + 100ms, 50ms), start + 300ms);
    EXPECT_EQ(schedule.End(), start + 350ms);
    // Queued after the queue ran dry: from now.
    EXPECT_EQ(schedule.Queue(start + 2s, 48ms), start + 2s);
    EXPECT_EQ(schedule.End(), start + 2048ms);
}

TEST(InstantTest, TheTimeRunsFromTheEndOfTheSoundAndAKeyBeforeItCountsAsNone) {
    const TimePoint end = TimePoint(5s);
    EXPECT_EQ(ReactionTime(end, end + 412345us), Milliseconds(412.345));
    EXPECT_EQ(ReactionTime(end, end), Milliseconds(0));
    EXPECT_EQ(ReactionTime(end, end - 30ms), Milliseconds(0));
}

TEST(InstantTest, TheMedianIsTheMiddleTimeOrTheMeanOfTheMiddleTwo) {
    EXPECT_EQ(Median({}), std::nullopt);
    EXPECT_EQ(Median({300}), 300);
    EXPECT_EQ(Median({900, 100, 300}), 300);
    EXPECT_EQ(Median({900, 100, 300, 400}), 350);
}

TEST(InstantTest, ACharacterSlowerThanTheLearnersMedianIsDrawnMoreOftenInProportion) {
    ReactionTimes times;
    for (const double time : {400.0, 400.0, 400.0}) times.AddRight('E', Milliseconds(time));
    times.AddRight('T', Milliseconds(200));
    times.AddRight('K', Milliseconds(600));
    times.AddRight('K', Milliseconds(600));
    times.AddMiss('Q');  // a miss counts as the whole window, 3 s
    // An earlier session's median counts as one time more.
    times.AddEarlier('M', Milliseconds(800));
    // All times: 200 400 400 400 600 600 800 3000; the learner's median is 500.
    ASSERT_EQ(times.LearnersMedian(), Milliseconds(500));
    const std::vector<double> weights = InstantWeights("ETKQMS", times);
    const std::vector<double> expected = {
        1.0,  // E, quicker than the median: as often as any
        1.0,  // T
        1.2,  // K, 600 against 500
        3.0,  // Q, missed: six times the median, held to three
        1.6,  // M, from the earlier session alone
        1.0,  // S, never sent: no time yet
    };
    ASSERT_EQ(weights.size(), expected.size());
    for (std::size_t k = 0; k < weights.size(); ++k) {
        EXPECT_DOUBLE_EQ(weights[k], expected[k]) << "ETKQMS"[k];
    }
    EXPECT_EQ(times.Sent(), 7);
    EXPECT_EQ(times.Right(), 6);
    EXPECT_EQ(times.SessionMedian('Q'), Milliseconds(3000));
    EXPECT_EQ(times.SessionMedian('M'), std::nullopt);
    EXPECT_EQ(times.CharactersSent(), "EKQT");
}

TEST(InstantTest, TheDrawerFollowsTheWeightsAndRepeatsForTheSameSeed) {
    ReactionTimes times;
    times.AddRight('A', Milliseconds(300));
    times.AddRight('B', Milliseconds(300));
    times.AddRight('C', Milliseconds(900));  // the learner's median is 300: C three times as often
    CharacterDrawer drawer("ABC", 7);
    CharacterDrawer again("ABC", 7);
    std::map<char, int> counts;
    std::string first;
    for (int k = 0; k < 5000; ++k) {
        const char drawn = drawer.Draw(times);
        ++counts[drawn];
        if (k < 20) first += drawn;
        EXPECT_EQ(again.Draw(times), drawn);
    }
    // 1 : 1 : 3 of 5000 draws is 1000, 1000 and 3000, each within a few standard deviations.
    EXPECT_NEAR(counts['A'], 1000, 120);
    EXPECT_NEAR(counts['B'], 1000, 120);
    EXPECT_NEAR(counts['C'], 3000, 150);
    CharacterDrawer other("ABC", 8);
    std::string otherFirst;
    for (int k = 0; k < 20; ++k) otherFirst += other.Draw(times);
    EXPECT_NE(otherFirst, first);
}

TEST(InstantTest, TheResultsListTheSlowestFirstAndOfTwoAsSlowTheLessAccurate) {
    ReactionTimes times;
    times.AddRight('E', Milliseconds(250));
    times.AddRight('E', Milliseconds(350));
    times.AddRight('K', Milliseconds(700));
    times.AddMiss('M');
    times.AddRight('S', Milliseconds(700));
    times.AddRight('S', Milliseconds(700));
    times.AddRight('R', Milliseconds(700));
    times.AddMiss('R');
    times.AddRight('R', Milliseconds(700));
    const std::vector<CharacterTiming> expected = {
        {'M', 1, 0, 3000}, {'R', 3, 2, 700}, {'K', 1, 1, 700}, {'S', 2, 2, 700}, {'E', 2, 2, 300},
    };
    EXPECT_EQ(SlowestFirst(times), expected);
}

}  // namespace
