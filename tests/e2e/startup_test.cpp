#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

// The shell's earlier output, then its prompt: the program never took the screen over.
void ExpectUntouchedScreen(const Screen& screen) {
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(screen.Row(row).rfind(Session::EarlierOutput, 0), 0u)
            << "row " << row << screen.Dump();
    }
    EXPECT_EQ(screen.Row(25), Padded(Session::Prompt, 80)) << screen.Dump();
}

struct OptionCase {
    const char* Name;
    const char* Argument;
    const char* Expected;  // the start of what is printed
};

class OptionEndToEnd : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionEndToEnd, PrintsAndExitsWithoutTouchingTheTerminal) {
    Session session;
    session.Start(WithArguments(std::string(GetParam().Argument) + " > ../stdout"));
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    const std::string output = ReadFile(session.Folder() / "stdout");
    EXPECT_EQ(output.rfind(GetParam().Expected, 0), 0u) << output;
    EXPECT_EQ(output.back(), '\n');
    EXPECT_EQ(session.StandardError(), "");
    ExpectUntouchedScreen(session.LastScreen());
    ExpectRestoredTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionEndToEnd,
    testing::Values(OptionCase{"Help", "--help", "Usage: vekmc1 [SOUND-OPTIONS] [CHARACTER-SET]\n"},
                    OptionCase{"Version", "--version", "vekmc1 1."}),
    [](const auto& test) { return std::string(test.param.Name); });

struct SetupFailure {
    const char* Name;
    const char* Arguments;
    std::map<std::string, std::optional<std::string>> Environment;
    const char* MessagePart;  // what the message must name
};

class SetupFailureEndToEnd : public testing::TestWithParam<SetupFailure> {};

// A terminal or sound setting the program cannot work with ends it before the screen is taken
// over, with one clear line on standard error and status 2.
TEST_P(SetupFailureEndToEnd, ExplainsAndExitsWithStatusTwo) {
    const SetupFailure& failure = GetParam();
    Session session;
    auto environment = failure.Environment;
    for (auto& [name, value] : environment) {
        if (value) {
            const auto at = value->find("@FOLDER@");
            if (at != std::string::npos) value->replace(at, 8, session.Folder().string());
        }
    }
    Launch launch = WithArguments(failure.Arguments);
    launch.Environment = environment;
    session.Start(launch);
    ASSERT_EQ(session.WaitForExit(), 2) << session.StandardError();
    const std::string message = session.StandardError();
    EXPECT_EQ(message.rfind("vekmc1: ", 0), 0u) << message;
    EXPECT_NE(message.find(failure.MessagePart), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    ExpectUntouchedScreen(session.LastScreen());
    ExpectRestoredTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SetupFailureEndToEnd,
    testing::Values(
        SetupFailure{"DumbTerminal", "", {{"TERM", "dumb"}}, "'dumb'"},
        SetupFailure{
            "UnknownTerminal", "", {{"TERM", "no-such-terminal-type"}}, "'no-such-terminal-type'"},
        SetupFailure{"NoTerminalType", "", {{"TERM", std::nullopt}}, "TERM"},
        SetupFailure{"InputNotATerminal", "< /dev/null", {}, "terminal"},
        SetupFailure{"OutputNotATerminal", "> ../stdout", {}, "terminal"},
        SetupFailure{
            "AudioSettingNotUnderstood", "", {{"VEKMC1_AUDIO", "loud"}}, "VEKMC1_AUDIO is 'loud'"},
        SetupFailure{"WavPathEmpty", "", {{"VEKMC1_AUDIO", "wav:"}}, "VEKMC1_AUDIO is 'wav:'"},
        SetupFailure{"WavInMissingFolder",
                     "",
                     {{"VEKMC1_AUDIO", "wav:@FOLDER@/missing/sound.wav"}},
                     "/missing/sound.wav'"},
        SetupFailure{"WavPathIsAFolder",
                     "",
                     {{"VEKMC1_AUDIO", "wav:@FOLDER@"}},
                     "cannot write the WAV file"}),
    [](const auto& test) { return std::string(test.param.Name); });

struct PipeSetting {
    const char* Name;
    const char* Variable;
    const char* Prefix;  // before the path in the variable's value
    const char* Message;
};

class PipeSettingEndToEnd : public testing::TestWithParam<PipeSetting> {};

// A named pipe given as the trace or as the recording held the program in its open, before the
// first screen, until someone read the pipe. Now it is refused at once: one line and status 2,
// the terminal untouched, and the pipe left as it was.
TEST_P(PipeSettingEndToEnd, IsRefusedAtOnceWithOneLine) {
    Session session;
    const std::string pipe = (session.Folder() / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Launch launch;
    launch.Environment[GetParam().Variable] = GetParam().Prefix + pipe;
    session.Start(launch);
    ASSERT_EQ(session.WaitForExit(), 2) << session.StandardError();
    EXPECT_EQ(session.StandardError(), std::string(GetParam().Message) + " '" + pipe + "'" +
                                           (GetParam().Prefix[0] == '\0' ? " (VEKMC1_TRACE)" : "") +
                                           ": not a regular file\n");
    ExpectUntouchedScreen(session.LastScreen());
    ExpectRestoredTerminal(session);
    struct stat status {};
    ASSERT_EQ(::stat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Settings, PipeSettingEndToEnd,
                         testing::Values(PipeSetting{"Trace", "VEKMC1_TRACE", "",
                                                     "vekmc1: cannot write the trace file"},
                                         PipeSetting{"Recording", "VEKMC1_AUDIO",
                                                     "wav:", "vekmc1: cannot write the WAV file"}),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace e2e
