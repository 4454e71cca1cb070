#pragma once

#include <gtest/gtest.h>

#include <string>

#include "e2e/tmux_session.h"

// Checks shared by the end-to-end tests.
namespace e2e {

namespace ansi {
inline constexpr int Black = 0, Red = 1, Blue = 4, LightGrey = 7, BrightRed = 9, BrightYellow = 11,
                     BrightCyan = 14;
}  // namespace ansi

inline std::string Padded(const std::string& text, std::size_t width) {
    std::string padded = text;
    if (padded.size() < width) padded.resize(width, ' ');
    return padded;
}

inline bool WaitForMenu(Session& session) {
    return session.WaitFor([](const Screen& screen) {
        return screen.Rows >= 12 &&
               screen.Row(2).find("Welcome To Vek's Morse-Code Program") != std::string::npos &&
               screen.Row(12).find("What is your choice? [ ]") != std::string::npos &&
               screen.CursorRow == 12 && screen.CursorColumn == 24;
    });
}

// The terminal as the shell had it: line settings, visible cursor, normal keypad, main screen.
inline void ExpectRestoredTerminal(const Session& session) {
    EXPECT_TRUE(session.TerminalModesRestored());
    const TerminalState state = session.State();
    EXPECT_TRUE(state.CursorVisible);
    EXPECT_FALSE(state.KeypadMode);
    EXPECT_FALSE(state.AlternateScreen);
}

}  // namespace e2e
