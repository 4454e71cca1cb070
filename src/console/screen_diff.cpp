#include "console/screen_diff.h"

#include <cstring>
#include <type_traits>

namespace console {

int ScreenChanges::Cells() const {
    int cells = 0;
    for (const ChangedRun& run : Runs) cells += run.Length;
    return cells;
}

ScreenChanges DiffScreens(const Screen* shown, const Screen& next) {
    ScreenChanges changes;
    for (int row = 1; row <= ScreenRows; ++row) {
        // Most presentations change a row or two: a row the same on both is passed whole, by
        // its bytes, which a cell's three fields fill without padding.
        static_assert(sizeof(Cell) == 3 && std::has_unique_object_representations_v<Cell>);
        if (shown != nullptr &&
            std::memcmp(&next.At(row, 1), &shown->At(row, 1), ScreenColumns * sizeof(Cell)) == 0) {
            continue;
        }
        int runStart = 0;  // the column the open run began at, 0 when none is open
        for (int column = 1; column <= ScreenColumns; ++column) {
            const bool differs = shown == nullptr || shown->At(row, column) != next.At(row, column);
            if (differs && runStart == 0) runStart = column;
            if (!differs && runStart != 0) {
                changes.Runs.push_back({row, runStart, column - runStart});
                runStart = 0;
            }
        }
        if (runStart != 0) changes.Runs.push_back({row, runStart, ScreenColumns + 1 - runStart});
    }
    changes.CursorMoved = shown == nullptr || shown->CursorRow() != next.CursorRow() ||
                          shown->CursorColumn() != next.CursorColumn();
    changes.CursorShownOrHidden =
        shown == nullptr || shown->CursorVisible() != next.CursorVisible();
    return changes;
}

}  // namespace console
