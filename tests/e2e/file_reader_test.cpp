#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

// Lines ended by CR LF; a blank shows as an empty column, an empty line keeps its row, and a
// line of terminal control sequences is shown as the code page's characters, never obeyed.
constexpr const char* Fixture =
    "ab\r\n"
    "\r\n"
    "c d\r\n"
    "\x1b"
    "c\x1b[J\r\n";  // a full reset, then an erase

TEST(FileReaderEndToEnd, ShowsTheFileLineByLineAndObeysNothingInIt) {
    Session session;
    WriteFile(session.WorkFolder() / "lines.txt", Fixture);
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.Type("a");  // the shortest character gap, so the run is short
    ASSERT_TRUE(
        session.WaitFor([](const Screen& s) { return s.At(16, 10).Background == ansi::Red; }));
    session.Type("3");
    ASSERT_TRUE(session.WaitForText("Enter full name, (and path if needed), of file to load : "))
        << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(2, 22, 11), "File Reader");
    session.Type("lines.txt");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();

    const Screen& screen = session.LastScreen();
    EXPECT_EQ(screen.Text(2, 20, 26), "The contents of lines.txt ") << screen.Dump();
    EXPECT_EQ(screen.Text(3, 1, 5), "\u2551AB  ") << screen.Dump();
    EXPECT_EQ(screen.Text(4, 2, 78), std::string(78, ' '));
    EXPECT_EQ(screen.Text(5, 1, 5), "\u2551C D ");
    // Escape is code 27, shown as its arrow; the letter comes out upper-cased as sent.
    EXPECT_EQ(screen.Text(6, 2, 6), "\u2190C\u2190[J ") << screen.Dump();
    EXPECT_EQ(screen.Text(7, 2, 28), "Press any key to continue...");
    EXPECT_EQ(screen.At(1, 1).Glyph, "\u2554");  // the frame was not cleared away

    session.Type("x");
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
}

// From the menu to the file reader, given the name.
void NameAFile(Session& session, const std::string& name) {
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.Type("3");
    ASSERT_TRUE(session.WaitForText("Enter full name")) << session.LastScreen().Dump();
    session.Type(name);
    session.SendKey("Enter");
}

// A named pipe whose writer has written nothing yet: the name and the page head show while
// the reader waits, and the data is read when it comes. The head used to show only then.
TEST(FileReaderEndToEnd, ThePageHeadShowsWhileAPipeIsAwaited) {
    Session session;
    const std::filesystem::path pipe = session.WorkFolder() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    session.Start();
    NameAFile(session, "pipe");
    if (HasFatalFailure()) return;
    const bool headShown = session.WaitForText("The contents of pipe");
    EXPECT_TRUE(headShown) << session.LastScreen().Dump();
    EXPECT_EQ(::write(writer, "E\r", 2), 2);
    ::close(writer);
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(3, 1, 3), "\u2551E ");
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
}

// A name that leads to no file brings the menu straight back, and F10 still works.
TEST(FileReaderEndToEnd, AMissingFileReturnsToTheMenu) {
    Session session;
    session.Start();
    NameAFile(session, "no-such-file.txt");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    EXPECT_EQ(session.StandardError(), "");
}

}  // namespace
}  // namespace e2e
