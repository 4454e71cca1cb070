#include <gtest/gtest.h>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

bool Highlighted(const Screen& screen, int row, int column) {
    return screen.At(row, column).Background == ansi::Red;
}

// Forms of the terminal's input that its description does not know leaked their last bytes
// as keys: at the menu ESC O 5 4 opened the random characters, ESC O 2 F set group spacing 1
// and the Linux console's F5 (ESC [ [ E) set character spacing 5; in a field, ESC O 2 P typed
// P, ESC [ [ A typed A, and an OSC string came as Escape, which cleared the field, and then
// "]0;t". Each is now parsed whole: the Linux console's F1 and F5 are F1 and F5, which do
// nothing there, and the others are dropped. A spacing key after each lot shows that the menu
// has taken what came before it.
TEST(EscapeFormsEndToEnd, UnknownFormsAreDroppedWholeAtTheMenuAndInAField) {
    Session session;
    session.Start();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    // A carriage return cuts ESC O 5 4 short, which still waits for its final byte.
    for (const char* form : {"\x1b[[E", "\x1bO54\r", "\x1b]0;t\x07"}) session.SendBytes(form);
    session.Type("j");
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return Highlighted(s, 20, 50); }))
        << session.LastScreen().Dump();
    EXPECT_TRUE(Highlighted(session.LastScreen(), 18, 10)) << session.LastScreen().Dump();
    session.SendBytes("\x1bO2F");
    session.Type("a");
    ASSERT_TRUE(session.WaitFor([](const Screen& s) { return Highlighted(s, 16, 10); }))
        << session.LastScreen().Dump();
    EXPECT_TRUE(Highlighted(session.LastScreen(), 20, 50)) << session.LastScreen().Dump();
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();

    session.Type("2");
    ASSERT_TRUE(session.WaitForText("Enter a sentence to change into morse...:"))
        << session.LastScreen().Dump();
    session.Type("e");
    for (const char* form : {"\x1bO2P", "\x1b[[A", "\x1b]0;t\x07"}) session.SendBytes(form);
    session.Type("f");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(5, 2, 3), "ef ") << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);
}

}  // namespace
}  // namespace e2e
