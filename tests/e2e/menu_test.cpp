#include <gtest/gtest.h>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

constexpr const char* Title = "Welcome To Vek's Morse-Code Program";

bool Highlighted(const Screen& screen, int row, int column) {
    const Cell& cell = screen.At(row, column);
    return cell.Foreground == ansi::BrightYellow && cell.Background == ansi::Red;
}

TEST(MenuEndToEnd, DrawsTheMenuAndASpacingKeyMovesTheHighlight) {
    Session session;
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    Screen screen = session.LastScreen();
    EXPECT_EQ(screen.Text(2, 22, 35), Title);
    EXPECT_EQ(screen.At(2, 22).Foreground, ansi::BrightYellow);
    EXPECT_EQ(screen.At(2, 22).Background, ansi::Blue);
    EXPECT_EQ(screen.Text(12, 2, 24), "What is your choice? [ ]");
    EXPECT_EQ(screen.CursorRow, 12);
    EXPECT_EQ(screen.CursorColumn, 24);
    // Both lists start at level 3.
    EXPECT_TRUE(Highlighted(screen, 18, 10)) << screen.Dump();
    EXPECT_TRUE(Highlighted(screen, 18, 50));
    EXPECT_FALSE(Highlighted(screen, 16, 10));

    session.Type("a");  // lower case counts as the upper-case key
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return Highlighted(s, 16, 10); }))
        << session.LastScreen().Dump();
    screen = session.LastScreen();
    EXPECT_EQ(screen.Text(16, 10, 11), "[A] 1 - Min");
    EXPECT_FALSE(Highlighted(screen, 18, 10));
    EXPECT_EQ(screen.At(18, 10).Foreground, ansi::BrightCyan);
    EXPECT_EQ(screen.At(18, 10).Background, ansi::Blue);
    EXPECT_TRUE(Highlighted(screen, 18, 50));  // the group list keeps its level

    session.Type("J");
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return Highlighted(s, 20, 50); }))
        << session.LastScreen().Dump();
    EXPECT_FALSE(Highlighted(session.LastScreen(), 18, 50));
    EXPECT_TRUE(Highlighted(session.LastScreen(), 16, 10));

    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
}

class MenuQuitEndToEnd : public testing::TestWithParam<const char*> {};

// F10 and Q leave rows 1 to 24 blank in light grey on black, keep the frame's bottom row,
// and give the shell back its prompt at row 1 in a terminal restored to its own modes.
TEST_P(MenuQuitEndToEnd, EndsWithStatusZeroAndARestoredTerminal) {
    Session session;
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    const std::string bottomRow = session.LastScreen().Row(25);

    session.SendKey(GetParam());
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    const Screen& screen = session.LastScreen();
    EXPECT_EQ(screen.Row(1), Padded(Session::Prompt, 80)) << screen.Dump();
    for (int row = 2; row <= 24; ++row) {
        EXPECT_TRUE(screen.RowIsBlank(row)) << "row " << row << screen.Dump();
        for (int column = 1; column <= 80; ++column) {
            const int background = screen.At(row, column).Background;
            EXPECT_TRUE(background == ansi::Black || background == -1) << row << "," << column;
        }
    }
    EXPECT_EQ(screen.Row(25), bottomRow) << screen.Dump();
    EXPECT_EQ(screen.CursorRow, 1);
    EXPECT_EQ(screen.CursorColumn, 1 + static_cast<int>(std::string(Session::Prompt).size()));
    ExpectRestoredTerminal(session);
    EXPECT_EQ(session.StandardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuQuitEndToEnd, testing::Values("F10", "q"),
                         [](const testing::TestParamInfo<const char*>& test) {
                             return std::string(test.param == std::string("q") ? "Q" : test.param);
                         });

}  // namespace
}  // namespace e2e
