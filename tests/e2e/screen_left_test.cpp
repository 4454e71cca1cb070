#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include "e2e/e2e_checks.h"
#include "e2e/job_control_shell.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

constexpr const char* FrameGlyphs[] = {"\u2554", "\u2557", "\u255a", "\u255d", "\u2550", "\u2551"};

// Nothing of the program's drawing is on the terminal: no frame, no cell in its colours.
bool NothingOfTheProgramShows(const Screen& screen) {
    for (int row = 1; row <= screen.Rows; ++row) {
        for (int column = 1; column <= screen.Columns; ++column) {
            const Cell& cell = screen.At(row, column);
            if (cell.Background == ansi::Blue) return false;
            for (const char* glyph : FrameGlyphs) {
                if (cell.Glyph == glyph) return false;
            }
        }
    }
    return true;
}

// The shell's last lines before the program, as they stood, with its prompt on the row below.
void ExpectTheTerminalAsFound(const Screen& screen) {
    EXPECT_TRUE(NothingOfTheProgramShows(screen)) << screen.Dump();
    const int firstShown = 25 + 5 - 24 + 1;  // Session prints 30 lines; rows 1 to 24 keep 24
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(screen.Row(row), Padded(std::string(Session::EarlierOutput) + " " +
                                              std::to_string(firstShown + row - 1),
                                          80))
            << "row " << row << screen.Dump();
    }
    EXPECT_EQ(screen.Row(25), Padded(Session::Prompt, 80)) << screen.Dump();
}

struct WayOut {
    const char* Name;
    int Status;
    void (*Leave)(Session&);
};

void PrintTo(const WayOut& wayOut, std::ostream* out) { *out << wayOut.Name; }

void StartAndEnd(Session& session) {
    session.Type("x");
    ASSERT_TRUE(session.WaitForText("Group 1 of 1")) << session.LastScreen().Dump();
    session.SendKey("F9");
    ASSERT_TRUE(session.WaitForText("Press any key to end...")) << session.LastScreen().Dump();
    session.Type("q");
}

const WayOut WaysOut[] = {
    {"F10", 0, [](Session& session) { session.SendKey("F10"); }},
    {"AKeyAfterTheResults", 0, StartAndEnd},
    {"Int", 128 + SIGINT, [](Session& session) { session.Signal(SIGINT); }},
    {"Term", 128 + SIGTERM, [](Session& session) { session.Signal(SIGTERM); }},
    {"Hup", 128 + SIGHUP, [](Session& session) { session.Signal(SIGHUP); }},
    {"Abort", 128 + SIGABRT, [](Session& session) { session.Signal(SIGABRT); }},
};

Launch Practice(const Session& session) {
    Launch launch = WithArguments("--practice --groups 1");
    launch.Environment["VEKMC1_STATE"] = (session.Folder() / "state").string();
    // For the abort: the sanitizers' own handlers off, so that the signal takes its course.
    launch.Environment["ASAN_OPTIONS"] = "detect_leaks=0:handle_abort=0";
    launch.Environment["TSAN_OPTIONS"] = "handle_abort=0";
    return launch;
}

class LeftAsFoundEndToEnd : public testing::TestWithParam<WayOut> {};

// Copy practice drew its frame on the terminal's own screen, and left it there: the shell's
// earlier output was gone, the bottom row kept the frame's border, and after a signal the
// shell wrote over the whole frame. It now draws on the alternate screen and draws nothing
// once it has left it, whichever way it ends.
TEST_P(LeftAsFoundEndToEnd, PracticeLeavesTheTerminalAsItFoundIt) {
    Session session;
    session.Start(Practice(session));
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    GetParam().Leave(session);
    if (HasFatalFailure()) return;
    ASSERT_EQ(session.WaitForExit(), GetParam().Status) << session.StandardError();
    ExpectTheTerminalAsFound(session.LastScreen());
    ExpectRestoredTerminal(session);
}

INSTANTIATE_TEST_SUITE_P(WaysOut, LeftAsFoundEndToEnd, testing::ValuesIn(WaysOut),
                         [](const auto& test) { return std::string(test.param.Name); });

// The practice under a shell with job control, so that Ctrl-C and Ctrl-Z reach the program
// alone.
void StartUnderAnInteractiveShell(Session& session) {
    StartJobControlShell(session, Practice(session));
    RunInShell(session, "vekmc1 --practice --groups 1");
}

bool ShowsTheShellsScreen(const Screen& screen) {
    return screen.Contains(std::string(Session::EarlierOutput) + " 30") &&
           screen.Contains("vekmc1 --practice --groups 1") && NothingOfTheProgramShows(screen);
}

// Ctrl-C, typed: the session unwinds, leaves the alternate screen, and draws nothing after.
TEST(LeftAsFoundEndToEnd, CtrlCTypedLeavesTheShellsScreen) {
    Session session;
    StartUnderAnInteractiveShell(session);
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    session.SendKey("C-c");
    ASSERT_TRUE(session.WaitFor(ShowsTheShellsScreen)) << session.LastScreen().Dump();
    EXPECT_FALSE(session.State().AlternateScreen);
    RunInShell(session, "exit 0");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);
}

// Stopped with Ctrl-Z, the session gives the shell its screen back, with the earlier output;
// after fg it takes its own screen again, whole, and at its end leaves the shell's screen as it
// was. It used to stay drawn while the shell wrote over it.
TEST(LeftAsFoundEndToEnd, CtrlZShowsTheShellsScreenAndFgTheSessionsAgain) {
    Session session;
    StartUnderAnInteractiveShell(session);
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    const Screen practice = session.LastScreen();

    session.SendKey("C-z");
    ASSERT_TRUE(session.WaitFor(ShowsTheShellsScreen)) << session.LastScreen().Dump();
    EXPECT_FALSE(session.State().AlternateScreen);

    RunInShell(session, "fg");
    ASSERT_TRUE(session.WaitFor([&](const Screen& shown) {
        for (int row = 1; row <= practice.Rows; ++row) {
            if (shown.Row(row) != practice.Row(row)) return false;
        }
        return true;
    })) << session.LastScreen().Dump();

    session.SendKey("F10");
    ASSERT_TRUE(session.WaitFor(ShowsTheShellsScreen)) << session.LastScreen().Dump();
    RunInShell(session, "exit 0");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);
}

}  // namespace
}  // namespace e2e
