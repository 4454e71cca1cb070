#include "shell/frame.h"

#include <string>

#include "console/console.h"
#include "console/glyphs.h"
#include "shell/text.h"

namespace shell {

void DrawFrame() {
    using namespace console;
    using namespace console::glyph;
    ClearScreen();
    MoveCursor(1, 1);
    WriteText(Character(DoubleTopLeft));
    MoveCursor(1, 80);
    WriteText(Character(DoubleTopRight));
    MoveCursor(25, 1);
    WriteText(Character(DoubleBottomLeft));
    MoveCursor(25, 80);
    WriteText(Character(DoubleBottomRight));  // the screen's last cell: does not scroll
    const std::string line(78, static_cast<char>(DoubleHorizontal));
    MoveCursor(1, 2);
    WriteLine(line);
    MoveCursor(25, 2);
    WriteText(line);
    for (int row = 2; row <= 24; ++row) {
        MoveCursor(row, 1);
        WriteText(Character(DoubleVertical));
    }
    for (int row = 2; row <= 24; ++row) {
        MoveCursor(row, 80);
        WriteText(Character(DoubleVertical));
    }
}

}  // namespace shell
