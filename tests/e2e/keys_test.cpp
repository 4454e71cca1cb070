#include <gtest/gtest.h>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"

namespace e2e {
namespace {

// A terminal whose function keys do not match its description: tmux sends F9 and F10 as
// ESC [ 20 ~ and ESC [ 21 ~, which vt100's description does not know. Their bytes used to
// become keys, and the "2" of F10 opened menu choice 2. The program's own parser now knows
// these forms, so F9 and F10 act as F9 and F10; a sequence it does not know, such as a shifted
// F10 (ESC [ 21 ; 2 ~), is dropped whole, and an Escape with a key right behind it is still the
// Escape key.
TEST(KeysEndToEnd, AnUnknownEscapeSequenceIsDroppedWhole) {
    Session session;
    Launch launch;
    launch.Environment["TERM"] = "vt100";
    session.Start(launch);
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("S-F10");
    session.Type("6");
    ASSERT_TRUE(session.WaitForText("Please e-mail them to")) << session.LastScreen().Dump();
    session.SendKey("F9");
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.Type("6");
    ASSERT_TRUE(session.WaitForText("Please e-mail them to")) << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();

    session.Type("2");
    ASSERT_TRUE(session.WaitForText("Enter a sentence to change into morse...:"))
        << session.LastScreen().Dump();
    session.Type("ab");
    session.SendKey("Escape");
    session.Type("e");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(5, 2, 3), "e  ") << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(7, 2, 2), "E ") << session.LastScreen().Dump();
    session.Type("x");
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    ExpectRestoredTerminal(session);
}

}  // namespace
}  // namespace e2e
