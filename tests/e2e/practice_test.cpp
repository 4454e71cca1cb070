#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"
#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"
#include "e2e/wav_file.h"

namespace e2e {
namespace {

Launch Practice(const std::string& arguments, const std::filesystem::path& state) {
    Launch launch = WithArguments(arguments);
    launch.Environment["VEKMC1_STATE"] = state.string();
    return launch;
}

// The cursor shows at the answer's place once the group has begun.
bool WaitForAnswer(Session& session, int column) {
    return session.WaitFor([column](const Screen& s) {
        return s.CursorVisible && s.CursorRow == 7 && s.CursorColumn == column;
    });
}

// The words of a row inside the frame.
std::vector<std::string> Words(const Screen& screen, int row) {
    std::istringstream text(screen.Text(row, 2, 78));
    std::vector<std::string> words;
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

// The shell's earlier output, then the report: the program never took the screen over.
void ExpectScreenNotTakenOver(const Screen& screen) {
    EXPECT_EQ(screen.Row(1).rfind(Session::EarlierOutput, 0), 0u) << screen.Dump();
}

// Two groups copied by hand in a real terminal, recorded: the recording decodes to exactly
// the groups the screen shows, and --progress then reports the session it left.
TEST(PracticeEndToEnd, ATwoGroupSessionIsRecordedAsShownAndReported) {
    Session session;
    const std::filesystem::path wav = session.Folder() / "practice.wav";
    const std::filesystem::path state = session.Folder() / "state";
    Launch launch = Practice("--practice --lesson 3 --groups 2 --seed 5", state);
    launch.Environment["VEKMC1_AUDIO"] = "wav:" + wav.string();
    session.Start(launch);
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(3, 2, 20), "Lesson 3 of 40: KMUR");
    // Sent in standard timing unless told otherwise, and the screen says at which speeds.
    EXPECT_EQ(session.LastScreen().Text(4, 41, 39), "Characters at 20 WPM, spaced for 15 WPM");
    session.Type("x");
    ASSERT_TRUE(session.WaitForText("Group 1 of 2")) << session.LastScreen().Dump();
    ASSERT_TRUE(WaitForAnswer(session, 3)) << session.LastScreen().Dump();
    // One character typed while the group plays, then Enter: the answer row follows the
    // typing while the group is still being sent (it takes over four seconds), and a single
    // character never lines up as an extra.
    session.Type("k");
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.Text(7, 3, 1) == "K"; }, 2s))
        << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(6, 2, 78), std::string(78, ' '))
        << "the group is shown before its answer";
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Group 2 of 2")) << session.LastScreen().Dump();
    ASSERT_TRUE(WaitForAnswer(session, 15)) << session.LastScreen().Dump();
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key for the results..."))
        << session.LastScreen().Dump();
    const std::vector<std::string> shown = Words(session.LastScreen(), 6);
    ASSERT_EQ(shown.size(), 2u) << session.LastScreen().Dump();
    EXPECT_EQ(shown[0].size(), 5u);
    EXPECT_EQ(shown[1].size(), 5u);
    EXPECT_EQ(Words(session.LastScreen(), 7)[1], "\u2219\u2219\u2219\u2219\u2219");

    session.Type("x");
    ASSERT_TRUE(session.WaitForText("Press any key to end...")) << session.LastScreen().Dump();
    const Screen results = session.LastScreen();
    EXPECT_EQ(results.Text(2, 22, 22), "Copy Practice: Results");
    EXPECT_EQ(results.Text(5, 2, 35), "Groups: 2 of 2, 10 characters sent.");
    EXPECT_EQ(
        results.Text(23, 2, 78),
        Padded("Not passed: 25 characters are needed. The next session starts at lesson 1.", 78));
    session.Type("x");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    EXPECT_EQ(session.StandardError(), "");
    ExpectRestoredTerminal(session);

    WavContents contents;
    ASSERT_TRUE(IsCompleteWav(wav, &contents));
    const std::vector<analysis::Tone> tones = analysis::FindTones(analysis::ReadWav(wav.string()));
    EXPECT_EQ(analysis::DecodeMorse(tones), shown[0] + " " + shown[1])
        << analysis::MorsePatterns(tones);

    const std::string kept = ReadFile(state / "progress");
    EXPECT_EQ(kept.rfind("vekmc1 progress 1\n", 0), 0u) << kept;
    EXPECT_NE(kept.find(" lesson=3 sent=10 right="), std::string::npos) << kept;
    EXPECT_NE(kept.find(" timing=standard speed=20 effective=15 check="), std::string::npos)
        << kept;

    // The report, piped: plain text, and the terminal left alone.
    Session report;
    report.Start(Practice("--progress > ../stdout", state));
    ASSERT_EQ(report.WaitForExit(), 0) << report.StandardError();
    const std::string output = ReadFile(report.Folder() / "stdout");
    // Nothing passed yet: lesson 3 was chosen, not reached.
    EXPECT_EQ(output.rfind("Lesson reached: 1 of 40 (KM)\nSessions: 1, practice time ", 0), 0u)
        << output;
    EXPECT_NE(output.find(" 90% +---"), std::string::npos) << output;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_EQ(report.StandardError(), "");
    ExpectScreenNotTakenOver(report.LastScreen());
    ExpectRestoredTerminal(report);
}

// A signal ends the session as cleanly as F10, and the groups finished are kept.
TEST(PracticeEndToEnd, ASignalKeepsTheFinishedGroups) {
    Session session;
    const std::filesystem::path state = session.Folder() / "state";
    session.Start(Practice("--practice --groups 3 --seed 9", state));
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(session.WaitForText("Group 1 of 3")) << session.LastScreen().Dump();
    ASSERT_TRUE(WaitForAnswer(session, 3)) << session.LastScreen().Dump();
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Group 2 of 3")) << session.LastScreen().Dump();
    session.Signal(SIGTERM);
    ASSERT_EQ(session.WaitForExit(), 128 + SIGTERM) << session.StandardError();
    ExpectRestoredTerminal(session);
    const std::string kept = ReadFile(state / "progress");
    EXPECT_NE(kept.find(" lesson=1 sent=5 right=0 "), std::string::npos) << kept;
}

struct Refusal {
    const char* Name;
    const char* Arguments;
    const char* MessagePart;
};

class PracticeRefusalEndToEnd : public testing::TestWithParam<Refusal> {};

// Bad input is refused in one line with status 2, before the screen is taken over.
TEST_P(PracticeRefusalEndToEnd, OneLineAndStatusTwo) {
    Session session;
    session.Start(Practice(GetParam().Arguments, session.Folder() / "state"));
    ASSERT_EQ(session.WaitForExit(), 2) << session.StandardError();
    const std::string message = session.StandardError();
    EXPECT_NE(message.find(GetParam().MessagePart), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    ExpectScreenNotTakenOver(session.LastScreen());
    ExpectRestoredTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, PracticeRefusalEndToEnd,
    testing::Values(Refusal{"LessonOutOfRange", "--practice --lesson 41", "from 1 to 40"},
                    Refusal{"SetWithNothingThatSounds", "--practice --set '?!'", "--set takes"},
                    Refusal{"SpacingOutOfRange", "--practice --spacing 0", "from 1 to 5"}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace e2e
