#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"
#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"
#include "e2e/wav_file.h"

namespace e2e {
namespace {

Launch WithSettingsFile(const std::string& arguments, const std::filesystem::path& file) {
    Launch launch = WithArguments(arguments);
    launch.Environment["VEKMC1_CONFIG"] = file.string();
    return launch;
}

std::vector<std::string> Rows(const Screen& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= screen.Rows; ++row) rows.push_back(screen.Row(row));
    return rows;
}

// The trainer saves the sound options given with --save-settings; the next trainer plays at
// that pitch and speed with nothing on its command line, while its screens stay as they are
// without a settings file, whatever else the file holds for other runs.
TEST(SettingsEndToEnd, SavedSoundOptionsSoundTheTrainerAndLeaveItsScreensAsTheyAre) {
    Session saving;
    const std::filesystem::path file = saving.Folder() / "config-home" / "vekmc1" / "config";
    saving.Start(WithSettingsFile("--save-settings --pitch 700 --speed 15", file));
    ASSERT_TRUE(WaitForMenu(saving)) << saving.LastScreen().Dump();
    saving.SendKey("F10");
    ASSERT_EQ(saving.WaitForExit(), 0) << saving.StandardError();
    const std::string saved = ReadFile(file);
    EXPECT_NE(saved.find("\npitch = 700\nspeed = 15\n"), std::string::npos) << saved;
    WriteFile(file, saved + "group-size = 3\nlesson = 2\ngroups = 4\n");

    Session plain;
    plain.Start(WithArguments("xyz"));
    ASSERT_TRUE(WaitForMenu(plain)) << plain.LastScreen().Dump();
    const Screen menu = plain.LastScreen();
    plain.SendKey("F10");
    ASSERT_EQ(plain.WaitForExit(), 0) << plain.StandardError();

    Session session;
    const std::filesystem::path wav = session.Folder() / "e.wav";
    Launch launch = WithSettingsFile("xyz", file);
    launch.Environment["VEKMC1_AUDIO"] = "wav:" + wav.string();
    session.Start(launch);
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    EXPECT_EQ(Rows(session.LastScreen()), Rows(menu));
    session.Type("2");
    ASSERT_TRUE(session.WaitForText("Enter a sentence to change into morse...:"))
        << session.LastScreen().Dump();
    session.Type("e");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    EXPECT_EQ(session.StandardError(), "");

    ASSERT_TRUE(IsCompleteWav(wav));
    const std::vector<analysis::Tone> tones = analysis::FindTones(analysis::ReadWav(wav.string()));
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].Frequency, 700.0, 2.0);
    // A dot at 15 words per minute: 80 ms as keyed, its ramps inside it.
    EXPECT_NEAR((tones[0].FallEnd - tones[0].RiseStart) / 48000.0, 0.080, 0.0001);
}

// A settings folder that cannot be written costs the session nothing: it runs, shows its
// results and keeps its progress, and the reason follows on standard error with status 1.
TEST(SettingsEndToEnd, AFolderThatCannotBeWrittenLosesNothing) {
    Session session;
    const std::filesystem::path state = session.Folder() / "state";
    WriteFile(session.Folder() / "plain", "");
    Launch launch =
        WithSettingsFile("--practice --lesson 1 --groups 1 --seed 1 --pitch 700 --save-settings",
                         session.Folder() / "plain" / "config");
    launch.Environment["VEKMC1_STATE"] = state.string();
    session.Start(launch);
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(session.WaitForText("Group 1 of 1")) << session.LastScreen().Dump();
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.CursorVisible; }))
        << session.LastScreen().Dump();
    session.Type("kk");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key for the results..."))
        << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(session.WaitForText("Press any key to end...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(5, 2, 34), "Groups: 1 of 1, 5 characters sent.");
    session.Type("x");
    ASSERT_EQ(session.WaitForExit(), 1) << session.StandardError();
    EXPECT_EQ(session.StandardError(), "vekmc1: the settings were not kept: cannot use '" +
                                           (session.Folder() / "plain").string() +
                                           "': Not a directory\n");
    ExpectRestoredTerminal(session);
    EXPECT_NE(ReadFile(state / "progress").find(" lesson=1 sent=5 "), std::string::npos);
}

struct Refusal {
    const char* Name;
    const char* Arguments;
    const char* Text;  // the settings file; "FOLDER" or "PIPE" for one of those
    const char* MessagePart;
};

class SettingsRefusalEndToEnd : public testing::TestWithParam<Refusal> {};

// A settings file that cannot be taken is refused in one line with status 2, before the
// screen is taken over, and a named pipe does not hold the program up.
TEST_P(SettingsRefusalEndToEnd, OneLineAndStatusTwo) {
    Session session;
    const std::filesystem::path file = session.Folder() / "config";
    const std::string text = GetParam().Text;
    if (text == "FOLDER") {
        std::filesystem::create_directory(file);
    } else if (text == "PIPE") {
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
        WriteFile(file, text);
    }
    session.Start(WithSettingsFile(GetParam().Arguments, file));
    ASSERT_EQ(session.WaitForExit(), 2) << session.StandardError();
    const std::string message = session.StandardError();
    EXPECT_NE(message.find(GetParam().MessagePart), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(session.LastScreen().Row(1).rfind(Session::EarlierOutput, 0), 0u)
        << session.LastScreen().Dump();
    ExpectRestoredTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SettingsRefusalEndToEnd,
    testing::Values(Refusal{"ALineThatDoesNotParse", "", "pitch = 700\nspeed = fast\n",
                            "config', line 2: --speed takes words per minute"},
                    Refusal{"AFolder", "--practice", "FOLDER", "config': Is a directory"},
                    Refusal{"ANamedPipe", "", "PIPE", "config': not a regular file"}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace e2e
