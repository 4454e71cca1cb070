#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_checks.h"
#include "e2e/job_control_shell.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

// In `for i in 1 2; do vekmc1; done`, Ctrl-C in the first run went on to the second: the
// program ended by an exit status of 130, which a shell takes as a failure and goes on. Now
// it ends by the signal itself, once the terminal is restored, and the shell stops the loop.
TEST(ShellLoopEndToEnd, CtrlCStopsTheShellsLoop) {
    Session session;
    StartJobControlShell(session, {});
    // On lines of their own: tmux takes a lone ";" for the end of its own command.
    for (const char* line : {"for i in 1 2", "do vekmc1", "echo $i >> ../runs", "done"}) {
        RunInShell(session, line);
    }
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("C-c");
    // The shell reads this line only once the loop is over; a second run would take it as keys.
    RunInShell(session, "echo after > ../after");
    const auto after = session.Folder() / "after";
    ASSERT_TRUE(session.WaitFor([&](const Screen&) { return std::filesystem::exists(after); }))
        << session.LastScreen().Dump();
    EXPECT_FALSE(std::filesystem::exists(session.Folder() / "runs"))
        << ReadFile(session.Folder() / "runs");
    RunInShell(session, "exit 0");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);
}

}  // namespace
}  // namespace e2e
