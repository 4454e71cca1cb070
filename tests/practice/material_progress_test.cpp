#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "practice/progress.h"
#include "practice/progress_report.h"
#include "practice/scoring.h"

namespace {

using namespace practice;

SessionRecord Record(Material material, int lesson, std::string set, const std::string& sent,
                     const std::string& typed) {
    SessionRecord record;
    record.StartedAt = "2026-01-02T03:04:05+0100";
    record.Sent = material;
    record.Lesson = lesson;
    record.Set = std::move(set);
    record.Seconds = 60;
    record.WordsPerMinute = 15;
    record.Score.Add(Align(sent, typed));
    return record;
}

// The line's own check, as the program writes it, for lines made by hand.
std::string Checked(const std::string& body) {
    std::uint32_t hash = 2166136261u;
    for (const char character : body) {
        hash ^= static_cast<unsigned char>(character);
        hash *= 16777619u;
    }
    char check[16];
    std::snprintf(check, sizeof check, "%08x", hash);
    return body + " check=" + check;
}

// Each material's line reads back as written, the marks and prosigns among its characters;
// the comma, which also parts the lists, included. Random groups keep the line they had.
TEST(MaterialProgressTest, ALineOfTheAirReadsBackAsItWasWritten) {
    struct Case {
        const char* Name;
        SessionRecord Record;
        std::string Fields;  // what follows the time in the line
    };
    const Case cases[] = {
        {"groups", Record(Material::Groups, 5, "", "KMK", "KMK"), " lesson=5 sent=3 "},
        {"words of a lesson", Record(Material::Words, 5, "", "MUSE", "MUSE"),
         " material=words lesson=5 sent=4 "},
        {"calls of a set", Record(Material::Calls, 0, "K1M", "K1M", "K1M"),
         " material=calls set=K1M sent=3 "},
        {"calls of every shape", Record(Material::Calls, 0, "", "EA8/K1M", "EA8.K1M"),
         " material=calls sent=7 "},
        {"a contact", Record(Material::Qso, 0, "", "R=TNX,+<(?", "R=TNX.+<(,"),
         " material=qso sent=10 "},
        {"a text", Record(Material::Text, 0, "", ",,.", ".,"), " material=text sent=3 "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::string line = FormatRecord(test.Record);
        EXPECT_EQ(line.find(test.Fields), std::string("2026-01-02T03:04:05+0100").size()) << line;
        const std::optional<SessionRecord> back = ParseRecord(line.substr(0, line.size() - 1));
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->Sent, test.Record.Sent);
        EXPECT_EQ(back->Lesson, test.Record.Lesson);
        EXPECT_EQ(back->Set, test.Record.Set);
        EXPECT_EQ(back->Score, test.Record.Score);
    }
}

// Lines the program could not have written are not sessions, though their checks are right.
TEST(MaterialProgressTest, LinesNoSessionCouldLeaveAreNotRead) {
    const std::string tail =
        " sent=1 right=1 seconds=1.0 wpm=1.0 chars=K:1:1:0 confusions=- extra=0";
    const std::string time = "2026-01-02T03:04:05+0100";
    const struct {
        const char* Name;
        std::string Body;
    } cases[] = {
        {"random groups named", time + " material=groups lesson=2" + tail},
        {"a material there is none of", time + " material=songs" + tail},
        {"random groups with neither lesson nor set", time + tail},
        {"a list that ends in its parting comma",
         time + " material=text sent=1 right=1 seconds=1.0 wpm=1.0 chars=K:1:1:0, confusions=- "
                "extra=0"},
        {"a character that does not sound",
         time + " material=text sent=1 right=1 seconds=1.0 wpm=1.0 chars=!:1:1:0 confusions=- "
                "extra=0"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_FALSE(ParseRecord(Checked(test.Body)));
    }
    EXPECT_TRUE(ParseRecord(Checked(time + " material=words lesson=2" + tail)));
}

// Only random groups test a lesson: words, calls, a contact or a text passed at the lesson
// reached leave it where it was, while their characters count all the same.
TEST(MaterialProgressTest, OnlyRandomGroupsMoveTheLessonOn) {
    const std::string right(30, 'K');
    for (const Material material :
         {Material::Groups, Material::Words, Material::Calls, Material::Qso, Material::Text}) {
        SCOPED_TRACE(std::string(MaterialName(material)));
        const History history({Record(material, 4, "", right, right)});
        EXPECT_EQ(history.LessonReached(), material == Material::Groups ? 5 : FirstLesson);
        ASSERT_EQ(history.RecentScores().size(), 1u);
        EXPECT_EQ(history.RecentScores()[0].Score.Attempts, 30);
    }
}

// The report's last session says what was practised.
TEST(MaterialProgressTest, TheReportNamesTheMaterialOfTheLastSession) {
    struct Case {
        SessionRecord Record;
        std::string Practised;
    };
    const Case cases[] = {
        {Record(Material::Groups, 5, "", "K", "K"), "lesson 5"},
        {Record(Material::Groups, 0, "KM", "K", "K"), "set KM"},
        {Record(Material::Words, 5, "", "K", "K"), "words of lesson 5"},
        {Record(Material::Calls, 0, "K1M", "K", "K"), "calls of set K1M"},
        {Record(Material::Calls, 0, "", "K", "K"), "calls"},
        {Record(Material::Qso, 0, "", "K", "K"), "a contact"},
        {Record(Material::Text, 0, "", "K", "K"), "a text"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Practised);
        const std::string report = ProgressReport(History({test.Record}), {});
        EXPECT_NE(report.find("Last session: 2026-01-02T03:04, " + test.Practised + ", 100% at "),
                  std::string::npos)
            << report;
    }
}

}  // namespace
