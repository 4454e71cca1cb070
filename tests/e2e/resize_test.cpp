#include <gtest/gtest.h>

#include <fstream>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

bool SameCells(const Screen& a, const Screen& b) {
    if (a.Rows != b.Rows || a.Columns != b.Columns) return false;
    for (int row = 1; row <= a.Rows; ++row) {
        for (int column = 1; column <= a.Columns; ++column) {
            const Cell& x = a.At(row, column);
            const Cell& y = b.At(row, column);
            if (x.Glyph != y.Glyph || x.Foreground != y.Foreground || x.Background != y.Background)
                return false;
        }
    }
    return true;
}

// Too small a terminal shows one line saying so, and nothing of the screen; made large
// enough again, it shows the whole screen as it was, cell for cell, and the keys still work.
TEST(ResizeEndToEnd, ASmallTerminalShowsANoticeAndTheScreenComesBackWhole) {
    Session session;
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    const Screen menu = session.LastScreen();

    session.Resize(60, 20);
    const std::string notice = "vekmc1 needs a terminal of 80x25; this one is 60x20.";
    ASSERT_TRUE(session.WaitFor([&](const Screen& s) {
        return s.Columns == 60 && s.Row(1).rfind(notice, 0) == 0;
    })) << session.LastScreen().Dump();
    const Screen& small = session.LastScreen();
    for (int row = 2; row <= small.Rows; ++row)
        EXPECT_TRUE(small.RowIsBlank(row)) << "row " << row << small.Dump();

    // A key pressed meanwhile is still acted on; it shows once the screen is back.
    session.Type("e");
    session.Resize(80, 25);
    ASSERT_TRUE(session.WaitFor([](const Screen& s) {
        return s.Columns == 80 && s.Rows == 25 && s.At(20, 10).Background == ansi::Red;
    })) << session.LastScreen().Dump();
    Screen expected = menu;
    // Level 5 now highlighted instead of 3: the menu as before otherwise.
    for (int column = 10; column <= 20; ++column) {
        std::swap(expected.Cells[17][static_cast<std::size_t>(column - 1)].Foreground,
                  expected.Cells[19][static_cast<std::size_t>(column - 1)].Foreground);
        std::swap(expected.Cells[17][static_cast<std::size_t>(column - 1)].Background,
                  expected.Cells[19][static_cast<std::size_t>(column - 1)].Background);
    }
    ASSERT_TRUE(session.WaitFor([&](const Screen& s) { return SameCells(s, expected); }))
        << "expected:" << expected.Dump() << "shown:" << session.LastScreen().Dump();

    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);
}

// Text the program did not write, as a terminal that reflows its lines brings back on a
// resize: written straight to the terminal, the cursor kept where the program left it.
void WriteStrayText(const Session& session, int row, int column) {
    std::ofstream terminal(session.Query("#{pane_tty}"));
    terminal << "\x1b"
                "7\x1b["
             << row << ';' << column
             << "Hstray\x1b"
                "8"
             << std::flush;
}

// The notice stands alone on the terminal, and a screen painted whole on a larger terminal
// has nothing beside or below its frame: the terminal is cleared whole for either.
TEST(ResizeEndToEnd, TheNoticeAndTheFrameStandAloneOnTheTerminal) {
    Session session(100, 30);
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    auto onlyTheFrame = [](const Screen& s) {
        if (s.Columns != 100 || s.Rows != 30 || s.At(1, 1).Glyph != "\u2554") return false;
        for (int row = 1; row <= s.Rows; ++row) {
            if (s.Text(row, row <= 25 ? 81 : 1, 100) != std::string(row <= 25 ? 20 : 100, ' '))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(onlyTheFrame(session.LastScreen())) << session.LastScreen().Dump();

    WriteStrayText(session, 1, 60);
    WriteStrayText(session, 28, 1);
    ASSERT_TRUE(session.WaitForText("stray")) << session.LastScreen().Dump();
    session.Resize(70, 20);
    const std::string notice = "vekmc1 needs a terminal of 80x25; this one is 70x20.";
    ASSERT_TRUE(session.WaitFor([&](const Screen& s) {
        if (s.Columns != 70 || s.Row(1) != Padded(notice, 70)) return false;
        for (int row = 2; row <= s.Rows; ++row) {
            if (!s.RowIsBlank(row)) return false;
        }
        return true;
    })) << session.LastScreen().Dump();

    WriteStrayText(session, 1, 60);
    WriteStrayText(session, 20, 1);
    ASSERT_TRUE(session.WaitForText("stray")) << session.LastScreen().Dump();
    session.Resize(100, 30);
    ASSERT_TRUE(session.WaitFor(onlyTheFrame)) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
}

// Shrunk and enlarged while a sentence is being sent: the sending goes on, and the whole
// screen comes back with what was written meanwhile.
TEST(ResizeEndToEnd, ATransmissionGoesOnThroughAResize) {
    Session session;
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.Type("a");
    session.Type("2");
    ASSERT_TRUE(session.WaitForText("Enter a sentence to change into morse...:"))
        << session.LastScreen().Dump();
    session.Type("eeeeeeeeee");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.Text(7, 2, 1) == "E"; }))
        << session.LastScreen().Dump();
    session.Resize(70, 24);
    ASSERT_TRUE(session.WaitForText("vekmc1 needs a terminal of 80x25; this one is 70x24."))
        << session.LastScreen().Dump();
    session.Resize(80, 25);
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    EXPECT_EQ(screen.Text(2, 10, 50), "You have chosen to change a sentence into morse...")
        << screen.Dump();
    EXPECT_EQ(screen.Text(7, 1, 12), "\u2551EEEEEEEEEE ") << screen.Dump();
    EXPECT_EQ(screen.Text(8, 2, 28), "Press any key to continue...");
    EXPECT_EQ(screen.At(25, 1).Glyph, "\u255A");
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
}

}  // namespace
}  // namespace e2e
