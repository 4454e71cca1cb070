#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/random.h"
#include "drills/best_scores.h"
#include "drills/best_scores_file.h"
#include "drills/race_session.h"
#include "material/callsigns.h"
#include "morse/signs.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;
using namespace drills;
namespace fs = std::filesystem;

const std::string F6 = console::ExtendedKey(console::scan::F1 + 5);
constexpr double TickSpeed = 21.84;  // the scripted console's tick stands for a dot at this speed

class RaceSessionTest : public ::testing::Test, protected ProgramRun {
protected:
    RaceSessionTest() {
        request.Calls = 3;
        request.Seed = 5;
        request.Sound.Timing = console::Timing::Standard;
        request.StateFolder = state;
        request.StartedAt = "2026-01-02T03:04:05+0100";
        // The last screen of results shown, for the runs that go on to the end.
        console.WhenPresented([this](const console::Screen& screen) {
            if (RowText(screen, 2).find("Results") != std::string::npos) {
                results = ScreenText(screen);
            }
        });
    }

    // The calls the race draws, from the same seed.
    std::vector<std::string> Calls() const {
        console::Random random;
        random.SeedWith(*request.Seed);
        const material::CallsignDrawer drawer;
        std::vector<std::string> calls;
        for (int k = 0; k < request.Calls; ++k) calls.push_back(drawer.Draw(random));
        return calls;
    }

    void RunToWait() { EXPECT_THROW(RunRace(request), ScriptExhausted) << ScreenText(Screen()); }
    shell::ProgramExit RunToEnd() {
        try {
            RunRace(request);
        } catch (const shell::ProgramExit& exit) {
            return exit;
        }
    }

    std::string KeptText() const {
        std::ifstream file(BestScoresFile(state));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The lengths of the tones heard, in samples, in the order heard.
    std::vector<std::int64_t> Tones() const {
        std::vector<std::int64_t> tones;
        for (const FakeTone::Heard& note : tone.Notes()) {
            if (note.Frequency != 0) tones.push_back(note.Frames);
        }
        return tones;
    }

    TemporaryFolder folder{"vekmc1-race-"};
    fs::path state = folder / "state";
    RaceRequest request;
    std::string results;
};

// The tones of the text, each a dot or a dash, in dots.
std::vector<int> Elements(const std::string& text) {
    std::vector<int> elements;
    for (const char character : text) {
        const std::string_view code = *morse::AirCode(character);
        for (const char element : code) elements.push_back(element == '.' ? 1 : 3);
    }
    return elements;
}

std::int64_t Samples(int dots, double speed) {
    return std::llround(dots * 1.2 / speed * FakeTone::SampleRate);
}

// Three calls: one right, one right after F6, one with a character wrong. Each is sent at the
// speed the race has reached, 20, then 22, then 24 WPM, and scored as the rules say.
TEST_F(RaceSessionTest, EachCallIsSentAtTheSpeedReachedAndScored) {
    const std::vector<std::string> calls = Calls();
    std::string wrong = calls[2];
    wrong.back() = wrong.back() == 'X' ? 'Y' : 'X';
    keys.Type(" ");
    keys.Type(calls[0] + "\r");
    keys.Press(F6);
    keys.Type(calls[1] + "\r");
    keys.Type(wrong + "\r");
    keys.Type(" ");  // the last score seen, on to the results
    RunToWait();

    // Each tone at its speed, the second call twice.
    std::vector<std::int64_t> expected;
    const std::pair<int, double> sent[] = {{0, 20}, {1, 22}, {1, 22}, {2, 24}};
    for (const auto& [call, speed] : sent) {
        for (const int dots : Elements(calls[call])) expected.push_back(Samples(dots, speed));
    }
    const std::vector<std::int64_t> heard = Tones();
    ASSERT_EQ(heard.size(), expected.size());
    for (std::size_t k = 0; k < heard.size(); ++k)
        EXPECT_LE(std::abs(heard[k] - expected[k]), 1) << k;

    const long long points[] = {
        std::llround(static_cast<double>(calls[0].size()) * 20.0),
        std::llround(static_cast<double>(calls[1].size()) * 22.0 / 2),
        std::llround(static_cast<double>(calls[2].size()) * 24.0 / 5),
    };
    const long long score = points[0] + points[1] + points[2];
    EXPECT_EQ(Inside(2), "                    Callsign Race: Results");
    EXPECT_EQ(Inside(4), "Score: " + std::to_string(score) + " points   A new best!");
    EXPECT_EQ(Inside(5), "Calls: 3 of 3, 2 copied right");
    EXPECT_EQ(Inside(6), "Top speed: 22 WPM, the fastest copied right");
    EXPECT_EQ(Inside(8).substr(0, 24), "Calls missed, as copied:");
    EXPECT_EQ(Inside(9).substr(0, 42), calls[2] + std::string(16 - calls[2].size(), ' ') + wrong +
                                           std::string(17 - wrong.size(), ' ') + "24 WPM   ");
    EXPECT_EQ(Inside(8).substr(42), "The ten best races of calls:");
    EXPECT_EQ(Inside(9).substr(42), " 1. " + std::string(6 - std::to_string(score).size(), ' ') +
                                        std::to_string(score) + "  2026-01-02 03:04  new");
    EXPECT_EQ(Inside(24), "Press any key to end...");
    EXPECT_EQ(KeptText(), "vekmc1 race scores 1\ncalls " + std::to_string(score) +
                              " 2026-01-02T03:04:05+0100\n");
}

// F6 hears the call again once: a second F6 is not a third hearing.
TEST_F(RaceSessionTest, F6RepeatsACallOnlyOnce) {
    request.Calls = 1;
    const std::string call = Calls()[0];
    keys.Type(" ");
    keys.Press(F6);
    keys.Press(F6);
    keys.Type(call + "\r");
    keys.Type(" ");
    RunToWait();
    EXPECT_EQ(Tones().size(), 2 * Elements(call).size());
    EXPECT_EQ(
        Inside(4).rfind(
            "Score: " + std::to_string(std::llround(static_cast<double>(call.size()) * 10.0)), 0),
        0u);
}

// A copy ended while the call still sounds needs no more of it: the rest is not sent, and the
// answer is scored at once.
TEST_F(RaceSessionTest, EnterWhileTheCallSoundsEndsItsSound) {
    request.Calls = 1;
    const std::string call = Calls()[0];
    keys.Type(" ");
    // The call starts a second after the start; its first element is over 60 ms later.
    for (const char character : call + "\r") keys.PressAt(ClockTick(18.2f * 1.1f), {character});
    keys.Type(" ");
    RunToWait();
    EXPECT_LT(Tones().size(), Elements(call).size());
    EXPECT_EQ(Inside(5), "Calls: 1 of 1, 1 copied right");
}

// F9 ends the race early with its results; a race cut short is not one to compare.
TEST_F(RaceSessionTest, ARaceEndedEarlyIsShownButNotKeptAmongTheBest) {
    const std::string call = Calls()[0];
    keys.Type(" ");
    keys.Type(call + "\r");
    keys.Press(key::F9);
    RunToWait();
    EXPECT_EQ(Inside(5), "Calls: 1 of 3 (ended early), 1 copied right");
    EXPECT_EQ(Inside(23), "Ended early: only a whole race counts among the best.");
    EXPECT_FALSE(fs::exists(BestScoresFile(state)));
}

// The results are shown whatever the state folder allows; the end says why they were not kept.
TEST_F(RaceSessionTest, AStateFolderThatCannotBeWrittenStillShowsTheResults) {
    request.Calls = 1;
    std::ofstream(folder / "file") << "x";
    request.StateFolder = folder / "file" / "state";
    keys.Type(" ");
    keys.Type(Calls()[0] + "\r");
    keys.Type("  ");
    const shell::ProgramExit exit = RunToEnd();
    EXPECT_EQ(exit.Status, 1);
    EXPECT_EQ(
        exit.Report.rfind("vekmc1: the best scores were not kept: cannot make the folder ", 0), 0u)
        << exit.Report;
    EXPECT_NE(results.find("\n║Not kept: cannot make the folder "), std::string::npos) << results;
    EXPECT_NE(results.find("Score: "), std::string::npos) << results;
}

// A table of best scores that cannot be read is not written over: the scores in it would be
// lost. The race is still shown, and the reason given; a named pipe in its place never holds
// the race up.
TEST_F(RaceSessionTest, ABestScoresFileThatCannotBeReadIsLeftAsItIs) {
    request.Calls = 1;
    const std::string call = Calls()[0];
    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        const char* Reason;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& file) { fs::create_directories(file); }, "cannot read "},
        {"a named pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         ": not a regular file"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ProgramRun run;
        TemporaryFolder kept("vekmc1-race-");
        request.StateFolder = kept / "state";
        fs::create_directories(request.StateFolder);
        test.Make(BestScoresFile(request.StateFolder));
        const fs::file_status before = fs::status(BestScoresFile(request.StateFolder));
        run.keys.Type(" ");
        run.keys.Type(call + "\r");
        run.keys.Type("  ");
        shell::ProgramExit exit{0, ""};
        try {
            RunRace(request);
        } catch (const shell::ProgramExit& caught) {
            exit = caught;
        }
        EXPECT_EQ(exit.Status, 1);
        EXPECT_NE(exit.Report.find("the best scores were not kept: "), std::string::npos)
            << exit.Report;
        EXPECT_NE(exit.Report.find(test.Reason), std::string::npos) << exit.Report;
        EXPECT_EQ(fs::status(BestScoresFile(request.StateFolder)).type(), before.type());
    }
}

// A race beside the earlier best: placed among them, the new one marked where it went.
TEST_F(RaceSessionTest, ANewScoreIsMarkedWhereItPlacedAmongTheBest) {
    request.Calls = 1;
    fs::create_directories(state);
    std::ofstream(BestScoresFile(state)) << "vekmc1 race scores 1\n"
                                            "calls 900 2025-12-01T20:00:00+0100\n"
                                            "calls 10 2025-12-02T20:00:00+0100\n"
                                            "words 500 2025-12-03T20:00:00+0100\n";
    keys.Type(" ");
    keys.Type(Calls()[0] + "\r");
    keys.Type(" ");
    RunToWait();
    const long long score = std::llround(static_cast<double>(Calls()[0].size()) * 20.0);
    EXPECT_EQ(Inside(4), "Score: " + std::to_string(score) + " points   the 2nd best of the ten");
    EXPECT_EQ(Inside(9).substr(42), " 1.    900  2025-12-01 20:00");
    EXPECT_EQ(Inside(10).substr(42).rfind("  2026-01-02 03:04  new"),
              Inside(10).substr(42).size() - 23);
    EXPECT_EQ(Inside(11).substr(42), " 3.     10  2025-12-02 20:00");
    EXPECT_NE(KeptText().find("words 500 2025-12-03T20:00:00+0100\n"), std::string::npos);
}

}  // namespace
