// The presenter's diff of two screens: the input's first half is written to both screens, the
// second half to the second one only, a byte at a time as text, cursor moves, colour changes,
// line ends, clears and the cursor shown or hidden. The runs must hold exactly the cells that
// differ: each in reading order after the last, on one row, every cell in it different and
// every cell outside them the same, so that drawing them turns the one screen into the other.
#include <cstdint>
#include <cstdlib>

#include "console/screen.h"
#include "console/screen_diff.h"

namespace {

using namespace console;

void Check(bool condition) {
    if (!condition) std::abort();
}

// 0xFF and the next two bytes move the cursor, 0xFE and the next byte set the colours, 0xFD
// clears, 0xFC shows or hides the cursor; any other byte is written.
void Write(Screen& screen, const std::uint8_t* data, std::size_t size) {
    for (std::size_t index = 0; index < size; ++index) {
        const std::uint8_t byte = data[index];
        if (byte == 0xFF && index + 2 < size) {
            screen.MoveCursor(data[index + 1] % ScreenRows + 1,
                              data[index + 2] % ScreenColumns + 1);
            index += 2;
        } else if (byte == 0xFE && index + 1 < size) {
            screen.SetColours(data[index + 1] & 15, (data[index + 1] >> 4) & 7);
            ++index;
        } else if (byte == 0xFD) {
            screen.Clear();
        } else if (byte == 0xFC) {
            screen.SetCursorVisible(!screen.CursorVisible());
        } else {
            screen.Write(byte);
        }
    }
}

void CheckChanges(const Screen* shown, const Screen& next) {
    const ScreenChanges changes = DiffScreens(shown, next);
    int lastRow = 0;
    int lastEnd = 0;  // the column after the last run on lastRow
    int cells = 0;
    bool inRun[ScreenRows + 1][ScreenColumns + 2] = {};
    for (const ChangedRun& run : changes.Runs) {
        Check(run.Row >= 1 && run.Row <= ScreenRows && run.Length >= 1);
        Check(run.FirstColumn >= 1 && run.FirstColumn + run.Length - 1 <= ScreenColumns);
        // After the last, with at least one cell the same between on the same row.
        Check(run.Row > lastRow || (run.Row == lastRow && run.FirstColumn > lastEnd));
        for (int column = run.FirstColumn; column < run.FirstColumn + run.Length; ++column) {
            inRun[run.Row][column] = true;
        }
        lastRow = run.Row;
        lastEnd = run.FirstColumn + run.Length;
        cells += run.Length;
    }
    Check(changes.Cells() == cells);
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const bool differs = shown == nullptr || shown->At(row, column) != next.At(row, column);
            Check(inRun[row][column] == differs);
        }
    }
    const bool moved = shown == nullptr || shown->CursorRow() != next.CursorRow() ||
                       shown->CursorColumn() != next.CursorColumn();
    Check(changes.CursorMoved == moved);
    Check(changes.CursorShownOrHidden ==
          (shown == nullptr || shown->CursorVisible() != next.CursorVisible()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Screen shown;
    Write(shown, data, size / 2);
    Screen next = shown;
    Write(next, data + size / 2, size - size / 2);
    CheckChanges(&shown, next);
    CheckChanges(nullptr, next);
    return 0;
}
