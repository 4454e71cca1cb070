#include <gtest/gtest.h>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

const std::string MenuSetLine = "5) New Random Character Set (Currently: ";

// The set editor writes start.bat in the current folder; started through that file, the
// program has the set again, and the random mode then draws from it without asking the kind.
TEST(SetEditorEndToEnd, WritesTheStartFileThatBringsTheSetBack) {
    std::string startFile;
    {
        Session session;
        session.Start();
        ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
        session.Type("5");
        ASSERT_TRUE(session.WaitForText("Please enter new set up to 36 Characters."))
            << session.LastScreen().Dump();
        EXPECT_EQ(session.LastScreen().Text(2, 24, 16), "New Caracter Set");
        EXPECT_EQ(session.LastScreen().Text(5, 2, 36), "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
        session.Type("abc123");
        session.SendKey("Enter");
        ASSERT_TRUE(session.WaitFor([](const Screen& s) {
            return s.Row(9).find(MenuSetLine + "ABC123)") != std::string::npos;
        })) << session.LastScreen().Dump();
        startFile = ReadFile(session.WorkFolder() / "start.bat");
        EXPECT_EQ(startFile, "vekmc1 ABC123\r\n");
        session.SendKey("F10");
        ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    }

    Session session;
    WriteFile(session.WorkFolder() / "start.bat", startFile);
    Launch launch;
    launch.CommandInsteadOfBinary = "sh start.bat";
    session.Start(launch);
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(9, 2, static_cast<int>(MenuSetLine.size()) + 8),
              MenuSetLine + "ABC123) ")
        << session.LastScreen().Dump();

    session.Type("4");
    ASSERT_TRUE(session.WaitForText("How many characters should I generate? (Max = 65):"))
        << session.LastScreen().Dump();
    session.Type("3");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Print letters as generated? (Y/N): "))
        << session.LastScreen().Dump();
    session.Type("y");
    ASSERT_TRUE(session.WaitForText("WORDS PER MINUTE")) << session.LastScreen().Dump();
    const Screen& screen = session.LastScreen();
    EXPECT_FALSE(screen.Contains("[L] Letters")) << screen.Dump();
    for (int column = 2; column <= 4; ++column) {
        EXPECT_NE(std::string("ABC123").find(screen.At(7, column).Glyph), std::string::npos)
            << "column " << column << screen.Dump();
    }
    EXPECT_EQ(screen.At(7, 5).Glyph, " ");
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(20, 2, 28), "Press any key to continue...");
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
}

}  // namespace
}  // namespace e2e
