// The screen model's write stream: every byte is written as a character, except that 0xFF
// introduces a command (0xFF 0xFF writes 0xFF itself). After every step the cursor is on the
// screen, and row 25 is untouched unless the cursor was put there.
#include <cstdint>
#include <cstdlib>

#include "console/screen.h"

namespace {

using console::Screen;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckCursor(const Screen& screen) {
    Check(screen.CursorRow() >= 1 && screen.CursorRow() <= console::ScreenRows);
    Check(screen.CursorColumn() >= 1 && screen.CursorColumn() <= console::ScreenColumns);
    Check(screen.CursorIndex() >= 0 &&
          screen.CursorIndex() <= console::ScreenRows * console::ScreenColumns);
}

bool BottomRowBlank(const Screen& screen) {
    for (int column = 1; column <= console::ScreenColumns; ++column) {
        if (screen.At(console::ScreenRows, column) != console::Cell{}) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Screen screen;
    bool bottomRowReached = false;
    std::uint64_t scrolls = 0;
    for (std::size_t index = 0; index < size; ++index) {
        const std::uint8_t byte = data[index];
        if (byte != 0xFF || index + 1 >= size) {
            screen.Write(byte);
        } else {
            const std::uint8_t command = data[++index];
            const int first = index + 1 < size ? static_cast<std::int8_t>(data[index + 1]) : 0;
            const int second = index + 2 < size ? static_cast<std::int8_t>(data[index + 2]) : 0;
            switch (command % 6) {
            case 0: {
                index += 2;
                const bool moved = screen.MoveCursor(first, second);
                Check(moved == (first >= 1 && first <= console::ScreenRows && second >= 1 &&
                                second <= console::ScreenColumns));
                if (moved && first == console::ScreenRows) bottomRowReached = true;
                break;
            }
            case 1: {
                index += 2;
                const bool set = screen.SetColours(first, second);
                Check(set == (first >= 0 && first <= 15 && second >= 0 && second <= 7));
                break;
            }
            case 2: screen.LineEnd(); break;
            case 3:
                screen.Clear();
                Check(screen.CursorRow() == 1 && screen.CursorColumn() == 1);
                break;
            case 4:
                screen.Write(std::string_view(reinterpret_cast<const char*>(data), size));
                break;
            default: screen.Write(static_cast<unsigned char>(0xFF)); break;
            }
        }
        CheckCursor(screen);
        Check(screen.Scrolls() >= scrolls);
        scrolls = screen.Scrolls();
        Check(screen.Foreground() >= 0 && screen.Foreground() <= 15);
        Check(screen.Background() >= 0 && screen.Background() <= 7);
        if (!bottomRowReached) Check(BottomRowBlank(screen));
    }
    return 0;
}
