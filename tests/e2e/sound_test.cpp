#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

struct BrokenSound {
    const char* Name;
    bool Traced;
    const char* NoteEnd;  // how the note ends: where the libraries' text is
};

class BrokenSoundEndToEnd : public testing::TestWithParam<BrokenSound> {};

// No sound server, and an ALSA configuration that names a missing file: PortAudio's ALSA layer
// dies of it (an assertion), in a child tried first, so the program runs silently and ends
// with one line about it. The libraries' own messages reach neither the screen nor standard
// error; they go to the trace file when there is one.
TEST_P(BrokenSoundEndToEnd, RunsSilentlyAndEndsWithItsNoteAlone) {
    Session session;
    Launch launch;
    launch.Environment["VEKMC1_AUDIO"] = std::nullopt;
    launch.Environment["PULSE_SERVER"] = "unix:" + (session.Folder() / "no-server").string();
    launch.Environment["ALSA_CONFIG_PATH"] = (session.Folder() / "missing.conf").string();
    const auto trace = session.Folder() / "trace";
    if (GetParam().Traced) launch.Environment["VEKMC1_TRACE"] = trace.string();
    session.Start(launch);
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("1");
    ASSERT_TRUE(session.WaitForText("Enter a letter")) << session.LastScreen().Dump();
    session.Type("e");
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    const std::string said = session.StandardError();
    EXPECT_EQ(said.rfind("vekmc1: there was no sound device (", 0), 0u) << said;
    EXPECT_NE(said.find("ALSA configuration"), std::string::npos) << said;
    const std::string end = std::string(GetParam().NoteEnd) + "\n";
    ASSERT_GE(said.size(), end.size());
    EXPECT_EQ(said.substr(said.size() - end.size()), end) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_FALSE(session.LastScreen().Contains("ALSA")) << session.LastScreen().Dump();
    if (GetParam().Traced) {
        EXPECT_NE(ReadFile(trace).find(" library ALSA lib "), std::string::npos);
    }
    ExpectRestoredTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, BrokenSoundEndToEnd,
    testing::Values(
        BrokenSound{"Untraced", false,
                    "so the program ran silently (VEKMC1_TRACE=FILE keeps what the sound "
                    "libraries said)"},
        BrokenSound{"Traced", true,
                    "so the program ran silently (what the sound libraries said is in the "
                    "VEKMC1_TRACE file)"}),
    [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace e2e
