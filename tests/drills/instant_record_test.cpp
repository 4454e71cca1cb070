#include <gtest/gtest.h>

#include <string>

#include "drills/instant_record.h"
#include "practice/progress.h"

namespace {

using namespace drills;

InstantRecord Sample() {
    InstantRecord record;
    record.StartedAt = "2026-12-23T21:35:52+0100";
    record.Lesson = 5;
    record.WordsPerMinute = 25;
    record.Sent = 6;
    record.Right = 5;
    record.MedianMilliseconds = 412.4;
    record.Characters = {{'K', 2, 2, 380}, {'M', 3, 2, 3000}, {'R', 1, 1, 455.5}};
    return record;
}

TEST(InstantRecordTest, ASessionIsOneCheckedLineThatReadsBackWhole) {
    const std::string line = FormatInstantRecord(Sample());
    EXPECT_EQ(line.substr(0, line.find(" check=")),
              "2026-12-23T21:35:52+0100 drill=instant lesson=5 timing=standard wpm=25.0 sent=6 "
              "right=5 median=412 chars=K:2:2:380,M:3:2:3000,R:1:1:456");
    EXPECT_EQ(line.back(), '\n');
    const auto read = ParseInstantRecord(line.substr(0, line.size() - 1));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->StartedAt, "2026-12-23T21:35:52+0100");
    EXPECT_EQ(read->Lesson, 5);
    EXPECT_EQ(read->MedianMilliseconds, 412);
    const std::vector<CharacterTiming> characters = {
        {'K', 2, 2, 380}, {'M', 3, 2, 3000}, {'R', 1, 1, 456}};
    EXPECT_EQ(read->Characters, characters);
    // Copy practice's reader does not take it for one of its sessions.
    EXPECT_FALSE(practice::ParseRecord(line.substr(0, line.size() - 1)));

    // A chosen set, and the marks' comma and slash among the characters, which the list
    // separates with commas and colons.
    InstantRecord marks = Sample();
    marks.Lesson = 0;
    marks.Set = "AKM";
    marks.Timing = "program";
    marks.WordsPerMinute = 31.5;
    marks.Characters = {{',', 2, 2, 380}, {'/', 3, 2, 700}, {'A', 1, 1, 200}};
    const std::string marksLine = FormatInstantRecord(marks);
    const auto readMarks = ParseInstantRecord(marksLine.substr(0, marksLine.size() - 1));
    ASSERT_TRUE(readMarks);
    EXPECT_EQ(readMarks->Set, "AKM");
    EXPECT_EQ(readMarks->Timing, "program");
    EXPECT_EQ(readMarks->WordsPerMinute, 31.5);
    EXPECT_EQ(readMarks->Characters, marks.Characters);
}

TEST(InstantRecordTest, ALineEditedTornOrOfAnotherKindDoesNotRead) {
    const std::string good = FormatInstantRecord(Sample());
    const std::string body = good.substr(0, good.find(" check="));
    const auto edited = [&](std::string from, std::string to) {
        std::string changed = body;
        const std::size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        changed.replace(at, from.size(), to);
        return practice::CheckedLine(changed);
    };
    struct Case {
        const char* Name;
        std::string Line;
    };
    const Case cases[] = {
        {"torn", good.substr(0, good.size() / 2)},
        {"edited without its check", "2026" + good.substr(4, 20) + "x" + good.substr(25)},
        {"another kind", edited("drill=instant", "drill=race")},
        {"a lesson past the last", edited("lesson=5", "lesson=99")},
        {"a set that does not sound", edited("lesson=5", "set=a#")},
        {"a timing not known", edited("timing=standard", "timing=swing")},
        {"no speed", edited("wpm=25.0", "wpm=0")},
        {"counts that do not add up", edited("sent=6", "sent=7")},
        {"more right than sent", edited("M:3:2", "M:3:4")},
        {"characters out of order", edited("K:2:2:380,M:3:2:3000", "M:3:2:3000,K:2:2:380")},
        {"no character", edited("K:2:2:380,M:3:2:3000,R:1:1:456", "")},
        {"a field left over", edited("chars=", "extra=1 chars=")},
        {"a date that is not one", edited("2026-12-23T21", "2026-12-23 21")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_FALSE(ParseInstantRecord(test.Line));
    }
}

TEST(InstantRecordTest, TheHistoryKeepsTheLatestSessionsAndEachCharactersLatestMedian) {
    InstantHistory history;
    for (int k = 0; k < 40; ++k) {
        InstantRecord record = Sample();
        record.MedianMilliseconds = 1000 - k;
        record.Characters = {{k < 39 ? 'K' : 'M', 1, 1, 500.0 - k}};
        history.Add(record);
    }
    EXPECT_EQ(history.Sessions(), 40);
    ASSERT_EQ(history.Latest().size(), TrendSessions);
    EXPECT_EQ(history.Latest().front().MedianMilliseconds, 990);
    EXPECT_EQ(history.LatestMedians().at('K'), 462);
    EXPECT_EQ(history.LatestMedians().at('M'), 461);
}

TEST(InstantRecordTest, TheTrendChartsTheMedianOfEachSessionOldestFirst) {
    InstantHistory history;
    EXPECT_EQ(InstantTrend(history, {}), "");
    for (const double median : {760.0, 610.0, 590.0, 420.0}) {
        InstantRecord record = Sample();
        record.MedianMilliseconds = median;
        history.Add(record);
    }
    EXPECT_EQ(InstantTrend(history, {false, false}),
              "Instant recognition: 4 sessions\n"
              "Last session: 2026-12-23T21:35, lesson 5, median 420 ms, 83% right at 25.0 words "
              "per minute\n"
              "\n"
              "Median time from the end of the sound to the key, the last 4 sessions, oldest "
              "first:\n"
              " 800 ms | #\n"
              "        | #\n"
              "        | # # #\n"
              "        | # # #\n"
              "        | # # # #\n"
              "        | # # # #\n"
              "        | # # # #\n"
              "        | # # # #\n"
              "   0 ms +----------\n"
              "From 760 ms to 420 ms: 340 ms quicker.\n");
    const std::string unicode = InstantTrend(history, {true, false});
    EXPECT_NE(unicode.find(" 800 ms │ ▅\n"), std::string::npos) << unicode;
    EXPECT_NE(unicode.find("        │ █ ▁\n        │ █ █ ▇\n        │ █ █ █ ▂\n"),
              std::string::npos)
        << unicode;
    EXPECT_NE(unicode.find("   0 ms └──────────\n"), std::string::npos) << unicode;
}

}  // namespace
