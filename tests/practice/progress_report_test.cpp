#include <gtest/gtest.h>

#include <string>

#include "practice/progress.h"
#include "practice/progress_file.h"
#include "practice/progress_report.h"
#include "support/temporary_folder.h"

namespace {

using namespace practice;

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
    return {{Record(1, "KMKM", "KM", 65), Record(1, "KM", "KM", 30),
             Record(1, all + all, all + mostly, 3605)},
            0};
}

TEST(ProgressReportTest, PlainTextForAPipe) {
    EXPECT_EQ(ProgressReport(Sample(), {false, false}),
              "Lesson reached: 2 of 35 (KMU)\n"
              "Sessions: 3, practice time 1 h 1 min\n"
              "Last session: 2026-01-02T03:04, lesson 1, 98% at 13 words per minute\n"
              "\n"
              "Accuracy of the last 3 sessions, oldest first:\n"
              "100% |   # # \n"
              " 90% +---#-#-  pass\n"
              "     |   # # \n"
              "     |   # # \n"
              "     |   # # \n"
              "     |   # # \n"
              "     | # # # \n"
              "     | # # # \n"
              "     | # # # \n"
              "     | # # # \n"
              "     | # # # \n"
              "  0% +--------\n"
              "\n"
              "Characters, weakest first, each over its last 200 attempts:\n"
              "  K  [###################.]  96%  51 of 53\n"
              "  M  [###################.]  96%  51 of 53\n"
              "\n"
              "Taken for another most often, over the last 3 sessions:\n"
              "  K copied as M      1\n"
              "  M copied as K      1\n");
}

TEST(ProgressReportTest, GlyphsAndColourForAUtf8Terminal) {
    const std::string report = ProgressReport(Sample(), {true, true});
    EXPECT_NE(report.find("100% │ "), std::string::npos) << report;
    EXPECT_NE(report.find(" 90% ┼"), std::string::npos) << report;
    EXPECT_NE(report.find("█"), std::string::npos) << report;
    EXPECT_NE(report.find("\x1b[32m"), std::string::npos);  // a session that passed, in green
    EXPECT_NE(report.find("\x1b[31m"), std::string::npos);  // one that did not, in red
    const std::string plain = ProgressReport(Sample(), {false, false});
    for (const char character : plain) {
        EXPECT_TRUE(character == '\n' || (character >= ' ' && character < 127))
            << static_cast<int>(character);
    }
}

TEST(ProgressReportTest, NoFileIsOneLineAndStatusZero) {
    const testing_support::TemporaryFolder folder("vekmc1-report-");
    const PrintedReport none = ReportOnProgress(folder.Path(), {});
    EXPECT_EQ(none.Output, "No progress kept yet: there is no file '" +
                               ProgressFile(folder.Path()).string() + "'.\n");
    EXPECT_EQ(none.Status, 0);
    EXPECT_EQ(none.Note, "");
}

}  // namespace
