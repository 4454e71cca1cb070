#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "practice/progress.h"
#include "practice/progress_file.h"
#include "practice/progress_report.h"
#include "support/temporary_folder.h"

namespace {

using namespace practice;
namespace fs = std::filesystem;

SessionRecord Record(int lesson, const std::string& sent, const std::string& typed,
                     double seconds) {
    SessionRecord record;
    record.StartedAt = "2026-01-02T03:04:05+0100";
    record.Lesson = lesson;
    record.Seconds = seconds;
    record.WordsPerMinute = 12.6;
    record.Score.Add(Align(sent, typed));
    return record;
}

// Three sessions: 50%, 100% (too short to pass) and 96%.
History Sample() {
    const std::string all = std::string(25, 'K') + "MMMMMMMMMMMMMMMMMMMMMMMMM";
    std::string mostly = all;
    mostly[3] = 'M';
    mostly[30] = 'K';
    return History({Record(1, "KMKM", "KM", 65), Record(1, "KM", "KM", 30),
                    Record(1, all + all, all + mostly, 3605)});
}

// The colour codes by name, so that a golden reads as text.
std::string Named(std::string text) {
    const std::pair<std::string, std::string> names[] = {
        {"\x1b[0m", "{plain}"},  {"\x1b[1m", "{bold}"},    {"\x1b[31m", "{red}"},
        {"\x1b[32m", "{green}"}, {"\x1b[33m", "{yellow}"},
    };
    for (const auto& [code, name] : names) {
        for (std::size_t at = text.find(code); at != std::string::npos;
             at = text.find(code, at + name.size())) {
            text.replace(at, code.size(), name);
        }
    }
    return text;
}

TEST(ProgressReportTest, PlainTextForAPipe) {
    EXPECT_EQ(ProgressReport(Sample(), {false, false}), R"(Lesson reached: 2 of 40 (KMU)
Sessions: 3, practice time 1 h 1 min
Last session: 2026-01-02T03:04, lesson 1, 98% at 13 words per minute

Accuracy of the last 3 sessions, oldest first:
100% |   # # 
 90% +---#-#-  pass
     |   # # 
     |   # # 
     |   # # 
     |   # # 
     | # # # 
     | # # # 
     | # # # 
     | # # # 
     | # # # 
  0% +--------
pass       +

Characters, weakest first, each over its last 200 attempts:
  K  [###################.]  96%  51 of 53
  M  [###################.]  96%  51 of 53

Taken for another most often, over the last 3 sessions:
  K copied as M      1
  M copied as K      1
)");
}

// Each bar in eighths of a row, coloured by the verdict: the 100% session too short to pass
// in red, the line in yellow where no bar crosses it.
TEST(ProgressReportTest, GlyphsAndColourForAUtf8Terminal) {
    EXPECT_EQ(Named(ProgressReport(Sample(), {true, true})), R"(Lesson reached: 2 of 40 (KMU)
Sessions: 3, practice time 1 h 1 min
Last session: 2026-01-02T03:04, lesson 1, 98% at 13 words per minute

{bold}Accuracy of the last 3 sessions, oldest first:{plain}
100% │ {red} {plain} {red}█{plain} {green}▆{plain} 
{yellow} 90% ┼───{red}█{yellow}─{green}█{yellow}─{plain}  pass
     │ {red} {plain} {red}█{plain} {green}█{plain} 
     │ {red} {plain} {red}█{plain} {green}█{plain} 
     │ {red} {plain} {red}█{plain} {green}█{plain} 
     │ {red} {plain} {red}█{plain} {green}█{plain} 
     │ {red}█{plain} {red}█{plain} {green}█{plain} 
     │ {red}█{plain} {red}█{plain} {green}█{plain} 
     │ {red}█{plain} {red}█{plain} {green}█{plain} 
     │ {red}█{plain} {red}█{plain} {green}█{plain} 
     │ {red}█{plain} {red}█{plain} {green}█{plain} 
  0% └────────

{bold}Characters, weakest first, each over its last 200 attempts:{plain}
  K  {green}███████████████████▎{plain}   96%  51 of 53
  M  {green}███████████████████▎{plain}   96%  51 of 53

{bold}Taken for another most often, over the last 3 sessions:{plain}
  K copied as M      1
  M copied as K      1
)");
}

SessionRecord Scored(int sent, int right) {
    SessionRecord record = Record(1, "", "", 60);
    record.Score.Characters['K'] = {sent, right, sent - right};
    return record;
}

// Once, a bar at 90% stopped below the pass line and looked like one at 89%, and piped, a pass
// and a fail could not be told apart. Now a bar at the pass mark reaches the line, and the
// plain chart marks each session passed under it.
TEST(ProgressReportTest, ABarAtThePassMarkReachesTheLineAndPassesAreMarked) {
    // 27 of 30 passes; 26 of 30 does not, nor 9 of 10, too short.
    const History history({Scored(30, 27), Scored(30, 26), Scored(10, 9)});
    const std::string plain = ProgressReport(history, {false, false});
    const std::string chart = plain.substr(plain.find("100% |"));
    EXPECT_EQ(chart.substr(0, chart.find("\n\n")), R"(100% |       
 90% +-#---#-  pass
     | # # # 
     | # # # 
     | # # # 
     | # # # 
     | # # # 
     | # # # 
     | # # # 
     | # # # 
     | # # # 
  0% +--------
pass   +)");
    const std::string glyphs = Named(ProgressReport(history, {true, true}));
    EXPECT_NE(glyphs.find("{yellow} 90% ┼─{green}█{yellow}───{red}█{yellow}─{plain}  pass\n"),
              std::string::npos)
        << glyphs;
    EXPECT_EQ(glyphs.find("\npass"), std::string::npos) << "the colours mark the passes";
}

// The columns a line takes on a terminal: UTF-8 characters, not bytes.
std::size_t Columns(std::string_view line) {
    std::size_t columns = 0;
    for (const char byte : line) columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return columns;
}

// Once, the chart of 30 sessions took 73 columns and wrapped in a narrow terminal. Now the chart
// shows as many of the latest sessions as fit, the character bars are shortened to fit, and
// the sentences are broken at blanks.
TEST(ProgressReportTest, TheChartAndTheBarsFitANarrowTerminal) {
    std::vector<SessionRecord> records;
    for (int number = 0; number < 30; ++number) records.push_back(Scored(30, 20 + number % 11));
    const History history(records);
    const std::string plain = ProgressReport(history, {false, false, 40});
    const std::string chart = plain.substr(plain.find("Accuracy of the last"));
    EXPECT_EQ(chart, R"(Accuracy of the last 13 sessions, oldest
first:
100% |       # #                 
 90% +---#-#-#-#---------------#-  pass
     | # # # # #             # # 
     | # # # # #       # # # # # 
     | # # # # # # # # # # # # # 
     | # # # # # # # # # # # # # 
     | # # # # # # # # # # # # # 
     | # # # # # # # # # # # # # 
     | # # # # # # # # # # # # # 
     | # # # # # # # # # # # # # 
     | # # # # # # # # # # # # # 
  0% +----------------------------
pass     + + + +               +

Characters, weakest first, each over its
last 200 attempts:
  K  [#############...]  80%  161 of 200

No character was taken for another in
the last 30 sessions.
)");
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode ? "glyphs" : "ASCII");
        std::istringstream lines(ProgressReport(history, {unicode, unicode, 40}));
        for (std::string line; std::getline(lines, line);) {
            std::string shown = line;
            for (std::size_t at = shown.find('\x1b'); at != std::string::npos;
                 at = shown.find('\x1b')) {
                shown.erase(at, shown.find('m', at) - at + 1);
            }
            EXPECT_LE(Columns(shown), 40u) << shown;
        }
    }
}

class ReportOnProgressTest : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder{"vekmc1-report-"};
    fs::path file = ProgressFile(folder.Path());
};

TEST_F(ReportOnProgressTest, NoFileIsOneLineAndStatusZero) {
    const PrintedReport none = ReportOnProgress(folder.Path(), {});
    EXPECT_EQ(none.Output, "No progress kept yet: there is no file '" + file.string() + "'.\n");
    EXPECT_EQ(none.Status, 0);
    EXPECT_EQ(none.Note, "");
}

// A progress file that is there but cannot be read: nothing on standard output, the reason on
// standard error, status 1.
TEST_F(ReportOnProgressTest, AFileThatCannotBeReadIsOneLineAndStatusOne) {
    fs::create_directory(file);
    const PrintedReport report = ReportOnProgress(folder.Path(), {});
    EXPECT_EQ(report.Output, "");
    EXPECT_EQ(report.Note, "vekmc1: the progress could not be read: cannot read '" + file.string() +
                               "': Is a directory");
    EXPECT_EQ(report.Status, 1);
}

// Lines that cannot be read are left out of the report and counted in a note; the status
// stays 0.
TEST_F(ReportOnProgressTest, SkippedLinesAreLeftOutAndNoted) {
    std::ofstream(file) << ProgressHeader << "\n"
                        << FormatRecord(Record(2, "KMUKMUKMUK", "KMUKMUKMUK", 20))
                        << "someone's note\n"
                        << FormatRecord(Record(2, "KMU", "KMM", 10)).substr(0, 30);
    const PrintedReport report = ReportOnProgress(folder.Path(), {});
    EXPECT_EQ(report.Output, R"(Lesson reached: 1 of 40 (KM)
Sessions: 1, practice time 20 s
Last session: 2026-01-02T03:04, lesson 2, 100% at 13 words per minute

Accuracy of the last 1 session, oldest first:
100% | # 
 90% +-#-  pass
     | # 
     | # 
     | # 
     | # 
     | # 
     | # 
     | # 
     | # 
     | # 
  0% +----
pass

Characters, weakest first, each over its last 200 attempts:
  K  [####################] 100%  4 of 4
  M  [####################] 100%  3 of 3
  U  [####################] 100%  3 of 3

No character was taken for another in the last 1 session.
)");
    EXPECT_EQ(report.Note,
              "vekmc1: 2 lines of '" + file.string() + "' could not be read and were skipped");
    EXPECT_EQ(report.Status, 0);
}

}  // namespace
