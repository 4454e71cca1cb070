#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drills/instant_record.h"
#include "drills/instant_session.h"
#include "practice/progress.h"
#include "practice/progress_file.h"
#include "practice/progress_report.h"
#include "practice/scoring.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;
using namespace drills;
namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

constexpr double Tick = 5.0 / 91.0;  // the scripted console's tick, a dot in standard timing
// The drill begins with a second's rest after the key that starts it; K, -.-, sounds 3 + 1 +
// 1 + 1 + 3 dots, and a second K after a miss follows at once.
constexpr double FirstStart = 1.0;
constexpr double KTones = 9 * Tick;

ClockTick At(double seconds) { return ClockTick(static_cast<float>(seconds * 18.2)); }

class InstantSessionTest : public ::testing::Test, protected ProgramRun {
protected:
    InstantSessionTest() {
        request.Set = "K";
        request.Characters = 1;
        request.Seed = 3;
        request.Sound.Timing = console::Timing::Standard;
        request.ProgressFolder = state;
        request.StartedAt = "2026-01-02T03:04:05+0100";
        console.WhenPresented([this](const console::Screen& screen) {
            if (RowText(screen, 2).find("Results") != std::string::npos) {
                results = ScreenText(screen);
            }
        });
    }

    void RunToWait() { EXPECT_THROW(RunInstant(request), ScriptExhausted) << ScreenText(Screen()); }
    shell::ProgramExit RunToEnd() {
        try {
            RunInstant(request);
        } catch (const shell::ProgramExit& exit) {
            return exit;
        }
    }

    std::vector<std::string> KeptLines() const {
        std::ifstream file(practice::ProgressFile(state));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    TemporaryFolder folder{"vekmc1-instant-"};
    fs::path state = folder / "state";
    InstantRequest request;
    std::string results;
};

// Where each K heard began and where its last tone ended, in seconds, from the timeline.
struct Heard {
    double Start;
    double ToneEnd;
};
std::vector<Heard> KsHeard(const FakeTone& tone) {
    std::vector<Heard> heard;
    int tones = 0;
    for (const FakeTone::Heard& note : tone.Notes()) {
        if (note.Frequency == 0) continue;
        const double start = static_cast<double>(note.Start) / FakeTone::SampleRate;
        if (tones++ % 3 == 0) heard.push_back({start, 0});
        heard.back().ToneEnd = start + static_cast<double>(note.Frames) / FakeTone::SampleRate;
    }
    return heard;
}

// The time runs from the end of the character's last tone, as the sound has it, to the key:
// to the millisecond, and as no time at all for a key pressed while it still sounded. A wrong
// key, or none in 3 s, is a miss, and the character is sent again at once, its answer shown.
TEST_F(InstantSessionTest, TheTimeRunsFromTheEndOfTheSoundToTheKey) {
    struct Case {
        const char* Name;
        double KeyAt;     // seconds from the end of the tones
        const char* Key;  // empty: none
        const char* Shown;
        const char* Logged;
        int Median;
    };
    const Case cases[] = {
        {"right after 412.4 ms", 0.4124, "k", "K  412 ms", "    1  K       K         412 ms", 412},
        {"right after 0.6 ms", 0.0006, "k", "K  1 ms", "    1  K       K         1 ms", 1},
        {"right while it sounds", -2 * Tick, "K", "K  0 ms", "    1  K       K         0 ms", 0},
        {"a wrong key", 0.3, "m", "Missed: it was K  -.-  (you pressed M)",
         "    1  K       M         missed", 3000},
        {"no key within 3 s", 3.0, "", "Missed: it was K  -.-  (no key within 3 s)",
         "    1  K       -         missed", 3000},
    };
    const double toneEnd = FirstStart + KTones;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ProgramRun run;
        TemporaryFolder kept("vekmc1-instant-");
        request.ProgressFolder = kept / "state";
        std::string drillScreen;
        run.console.WhenPresented([&](const console::Screen& screen) {
            if (RowText(screen, 2).find("Results") == std::string::npos) {
                drillScreen = ScreenText(screen);
            }
        });
        run.keys.Type(" ");
        if (*test.Key) run.keys.PressAt(At(toneEnd + test.KeyAt), test.Key);
        run.keys.PressAt(At(toneEnd + 5), " ");  // for the results
        EXPECT_THROW(RunInstant(request), ScriptExhausted) << ScreenText(run.Screen());

        const std::vector<Heard> heard = KsHeard(run.tone);
        const bool missed = test.Median == 3000;
        ASSERT_EQ(heard.size(), missed ? 2u : 1u);
        EXPECT_NEAR(heard[0].Start, FirstStart, 1e-6);
        EXPECT_NEAR(heard[0].ToneEnd, toneEnd, 1e-4);
        // Sent again at once: at the wrong key, or at the end of the 3 s.
        if (missed) {
            EXPECT_NEAR(heard[1].Start, toneEnd + test.KeyAt, 1e-4);
        }
        EXPECT_NE(drillScreen.find("\n║" + std::string(test.Shown) + " "), std::string::npos)
            << drillScreen;
        EXPECT_NE(drillScreen.find("\n║" + std::string(test.Logged) + " "), std::string::npos)
            << drillScreen;

        std::ifstream file(practice::ProgressFile(kept / "state"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u);
        const auto record = ParseInstantRecord(lines[1]);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->MedianMilliseconds, test.Median);
        EXPECT_EQ(record->Right, missed ? 0 : 1);
    }
}

// A key in the rest before a character answers nothing; it is not taken for the answer.
TEST_F(InstantSessionTest, AKeyBeforeTheCharacterAnswersNothing) {
    keys.Type(" ");
    keys.PressAt(At(0.5), "k");
    keys.PressAt(At(FirstStart + KTones + 5), " ");
    RunToWait();
    const std::vector<std::string> lines = KeptLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(ParseInstantRecord(lines[1])->Right, 0);
    EXPECT_NE(results.find("Right: 0 of 1 (0%)"), std::string::npos) << results;
}

// F9 ends the drill with its results; F10 ends the program; either way what was answered is
// kept, and the results say how far it went.
TEST_F(InstantSessionTest, ADrillEndedEarlyKeepsWhatWasAnswered) {
    request.Characters = 10;
    const double toneEnd = FirstStart + KTones;
    for (const std::string& end : {key::F9, key::F10}) {
        SCOPED_TRACE(end == key::F9 ? "F9" : "F10");
        ProgramRun run;
        TemporaryFolder kept("vekmc1-instant-");
        request.ProgressFolder = kept / "state";
        run.keys.Type(" ");
        run.keys.PressAt(At(toneEnd + 0.25), "k");
        run.keys.PressAt(At(toneEnd + 0.5), end);
        if (end == key::F9) {
            EXPECT_THROW(RunInstant(request), ScriptExhausted);
            EXPECT_EQ(run.Inside(5),
                      "Characters: 1 of 10 (ended early), at 21.84 WPM in standard timing");
            EXPECT_EQ(run.Inside(7), "Median time: 250 ms from the end of the sound to the key");
            EXPECT_EQ(run.Inside(9), "K   " + Repeat("\u2588", 10) + "  250 ms 100%");
        } else {
            try {
                RunInstant(request);
                ADD_FAILURE() << "the drill went on after F10";
            } catch (const shell::ProgramExit& exit) {
                EXPECT_EQ(exit.Status, 0);
            }
        }
        std::ifstream file(practice::ProgressFile(kept / "state"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("2026-01-02T03:04:05+0100 drill=instant set=K timing=standard "
                                 "wpm=21.8 sent=1 right=1 median=250 chars=K:1:1:250 check=",
                                 0),
                  0u)
            << lines[1];
    }
}

// The results are shown whatever the state folder allows; the end says why they were not kept.
TEST_F(InstantSessionTest, AStateFolderThatCannotBeWrittenStillShowsTheResults) {
    std::ofstream(folder / "file") << "x";
    request.ProgressFolder = folder / "file" / "state";
    keys.Type(" ");
    keys.PressAt(At(FirstStart + KTones + 0.3), "k");
    keys.PressAt(At(FirstStart + KTones + 1), " ");
    keys.PressAt(At(FirstStart + KTones + 2), " ");
    const shell::ProgramExit exit = RunToEnd();
    EXPECT_EQ(exit.Status, 1);
    EXPECT_EQ(exit.Report.rfind("vekmc1: the progress was not kept: cannot make the folder ", 0),
              0u)
        << exit.Report;
    EXPECT_NE(results.find("\n║Not kept: cannot make the folder "), std::string::npos) << results;
    EXPECT_NE(results.find("Median time: 300 ms"), std::string::npos) << results;
}

// Copy practice reads the file the drill writes to: it passes over the drill's lines without
// calling them unreadable, and its report has the drill's trend after its own, or alone.
TEST_F(InstantSessionTest, CopyPracticePassesOverTheDrillsLinesAndItsReportShowsTheTrend) {
    practice::SessionRecord session;
    session.StartedAt = "2026-01-01T10:00:00+0100";
    session.Lesson = 1;
    session.Score.Add(practice::Align("KMKMK", "KMKMK"));
    InstantRecord drill;
    drill.StartedAt = "2026-01-01T11:00:00+0100";
    drill.Set = "KM";
    drill.Sent = 2;
    drill.Right = 2;
    drill.MedianMilliseconds = 450;
    drill.Characters = {{'K', 1, 1, 400}, {'M', 1, 1, 500}};
    const std::string header = std::string(practice::ProgressHeader) + "\n";
    fs::create_directories(state);
    const practice::ReportStyle plain;
    for (const bool withPractice : {true, false}) {
        SCOPED_TRACE(withPractice ? "with copy practice" : "the drill alone");
        std::ofstream(practice::ProgressFile(state))
            << header << (withPractice ? practice::FormatRecord(session) : "")
            << FormatInstantRecord(drill)
            // A line of a drill this program does not know, checked: passed over too.
            << practice::CheckedLine("2026-01-01T12:00:00+0100 drill=copycat level=9");
        const practice::ReadProgress read =
            practice::ReadProgressFile(practice::ProgressFile(state));
        EXPECT_EQ(read.Kept.UnreadableLines(), 0);
        EXPECT_EQ(read.Kept.Sessions(), withPractice ? 1 : 0);
        InstantHistory instant;
        const practice::ReportPart part = InstantReportPart(instant);
        const practice::PrintedReport report = practice::ReportOnProgress(state, plain, &part);
        EXPECT_EQ(report.Note, "");
        EXPECT_EQ(instant.Sessions(), 1);
        EXPECT_EQ(report.Output.find("Lesson reached: ") == 0, withPractice) << report.Output;
        const std::string trend = InstantTrend(instant, plain);
        ASSERT_GE(report.Output.size(), trend.size());
        EXPECT_EQ(report.Output.substr(report.Output.size() - trend.size()), trend);
        EXPECT_EQ(trend.rfind("Instant recognition: 1 session\n", 0), 0u) << trend;
    }
}

}  // namespace
