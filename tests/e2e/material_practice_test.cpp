#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<std::string> Words(const Screen& screen, int row) {
    std::istringstream text(screen.Text(row, 2, 78));
    std::vector<std::string> words;
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

std::string WithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Three calls copied in a real terminal with a fixed seed, recorded: the recording decodes to
// exactly the calls the screen shows as sent, the results count them as calls, and the progress
// line says what was practised.
TEST(MaterialPracticeEndToEnd, CallsWithAFixedSeedAreRecordedAsShown) {
    Session session;
    const std::filesystem::path wav = session.Folder() / "calls.wav";
    const std::filesystem::path state = session.Folder() / "state";
    Launch launch = WithArguments("--practice --calls --groups 3 --seed 20261225");
    launch.Environment["VEKMC1_STATE"] = state.string();
    launch.Environment["VEKMC1_AUDIO"] = "wav:" + wav.string();
    session.Start(launch);
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(3, 2, 65),
              "Callsigns of every shape, /P, /M, /QRP and from abroad among them");
    session.Type("x");
    // The first call answered with a guess, the others left: each shows once checked.
    for (int call = 1; call <= 3; ++call) {
        const std::string count = "Call " + std::to_string(call) + " of 3";
        ASSERT_TRUE(session.WaitFor([&](const Screen& s) {
            return s.Text(4, 2, static_cast<int>(count.size())) == count && s.CursorVisible &&
                   s.CursorRow == 7;
        })) << session.LastScreen().Dump();
        if (call == 1) session.Type("w1aw");
        session.SendKey("Enter");
    }
    ASSERT_TRUE(session.WaitForText("Press any key for the results..."))
        << session.LastScreen().Dump();
    const std::vector<std::string> shown = Words(session.LastScreen(), 6);
    ASSERT_EQ(shown.size(), 3u) << session.LastScreen().Dump();
    EXPECT_EQ(Words(session.LastScreen(), 7).size(), 3u) << session.LastScreen().Dump();

    session.Type("x");
    ASSERT_TRUE(session.WaitForText("Press any key to end...")) << session.LastScreen().Dump();
    const Screen results = session.LastScreen();
    const std::size_t characters = shown[0].size() + shown[1].size() + shown[2].size();
    EXPECT_EQ(results.Text(5, 2, 40),
              Padded("Calls: 3 of 3, " + std::to_string(characters) + " characters sent.", 40));
    EXPECT_EQ(results.Text(23, 2, 50), "Calls do not move the lesson on; random groups do.");
    session.Type("x");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    EXPECT_EQ(session.StandardError(), "");
    ExpectRestoredTerminal(session);

    ASSERT_TRUE(IsCompleteWav(wav));
    const std::vector<analysis::Tone> tones = analysis::FindTones(analysis::ReadWav(wav.string()));
    // The gaps between calls are the learner's, so only the characters are compared.
    EXPECT_EQ(WithoutBlanks(analysis::DecodeMorse(tones)), shown[0] + shown[1] + shown[2])
        << analysis::MorsePatterns(tones);

    const std::string kept = ReadFile(state / "progress");
    EXPECT_NE(kept.find(" material=calls sent=" + std::to_string(characters) + " "),
              std::string::npos)
        << kept;
}

}  // namespace
}  // namespace e2e
