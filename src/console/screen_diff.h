#pragma once

#include <vector>

#include "console/screen.h"

namespace console {

// Cells next to each other on one row that differ between two screens: the terminal draws
// them from the screen to show.
struct ChangedRun {
    int Row;          // 1 to 25
    int FirstColumn;  // 1 to 80
    int Length;       // 1 or more; the run stays on its row
    friend bool operator==(const ChangedRun&, const ChangedRun&) = default;
};

// What presenting a screen over the one shown must draw: the runs of cells that differ, in
// reading order, each as long as it can be (the cells between two runs are the same on both),
// and whether the cursor moved, or was shown or hidden.
struct ScreenChanges {
    std::vector<ChangedRun> Runs;
    bool CursorMoved = false;
    bool CursorShownOrHidden = false;

    bool Empty() const { return Runs.empty() && !CursorMoved && !CursorShownOrHidden; }
    int Cells() const;
};

// The changes from the screen shown to the one to show. With nothing shown (a terminal to be
// painted whole), every cell is one of them, and so are the cursor's place and visibility.
ScreenChanges DiffScreens(const Screen* shown, const Screen& next);

}  // namespace console
