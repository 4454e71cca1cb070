#include "console/screen_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using console::Screen;
using console::ScreenChanges;

// The runs as "row,column+length", parted by blanks, then the cursor's changes.
std::string Describe(const ScreenChanges& changes) {
    std::string text;
    for (const console::ChangedRun& run : changes.Runs) {
        text += std::to_string(run.Row) + "," + std::to_string(run.FirstColumn) + "+" +
                std::to_string(run.Length) + " ";
    }
    if (changes.CursorMoved) text += "moved ";
    if (changes.CursorShownOrHidden) text += "shown-or-hidden ";
    return text;
}

void At(Screen& screen, int row, int column, const std::string& text) {
    screen.MoveCursor(row, column);
    screen.Write(text);
}

struct Case {
    const char* What;
    std::function<void(Screen&)> Change;
    const char* Changes;
};

TEST(ScreenDiffTest, GivesTheLongestRunsOfCellsThatDifferAndTheCursorsChanges) {
    const Case cases[] = {
        {"nothing", [](Screen&) {}, ""},
        {"one cell, the cursor after it", [](Screen& s) { At(s, 12, 24, "X"); }, "12,24+1 moved "},
        {"the text written again as it was", [](Screen& s) { At(s, 3, 2, "menu"); }, ""},
        {"the colours alone",
         [](Screen& s) {
             s.SetColours(14, 4);
             At(s, 3, 2, "m");
         },
         "3,2+1 moved "},
        {"two changes with cells the same between",
         [](Screen& s) {
             At(s, 3, 2, "M");
             At(s, 3, 5, "U");
         },
         "3,2+1 3,5+1 "},
        {"cells side by side", [](Screen& s) { At(s, 3, 2, "MEN"); }, "3,2+3 moved "},
        {"a run that crosses a row's end is two", [](Screen& s) { At(s, 4, 79, "ABCD"); },
         "4,79+2 5,1+2 moved "},
        {"the screen's last cell", [](Screen& s) { At(s, 25, 80, "Z"); }, "25,80+1 moved "},
        {"the cursor moved alone", [](Screen& s) { s.MoveCursor(1, 1); }, "moved "},
        {"the cursor hidden", [](Screen& s) { s.SetCursorVisible(false); }, "shown-or-hidden "},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.What);
        Screen shown;
        At(shown, 3, 2, "menu");
        Screen next = shown;
        each.Change(next);
        EXPECT_EQ(Describe(console::DiffScreens(&shown, next)), each.Changes);
    }
}

// A terminal to be painted whole has nothing shown: every row is one run, and the cursor's
// place and visibility are set.
TEST(ScreenDiffTest, WithNothingShownEveryCellAndTheCursorAreChanges) {
    const ScreenChanges changes = console::DiffScreens(nullptr, Screen());
    ASSERT_EQ(changes.Runs.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(changes.Runs[static_cast<std::size_t>(row - 1)],
                  (console::ChangedRun{row, 1, 80}));
    }
    EXPECT_EQ(changes.Cells(), 2000);
    EXPECT_TRUE(changes.CursorMoved);
    EXPECT_TRUE(changes.CursorShownOrHidden);
}

}  // namespace
