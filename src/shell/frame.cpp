#include "shell/frame.h"

#include <string>

#include "console/console.h"
#include "shell/text.h"

namespace shell {

namespace {
constexpr unsigned char TopLeft = 201;
constexpr unsigned char TopRight = 187;
constexpr unsigned char BottomLeft = 200;
constexpr unsigned char BottomRight = 188;
constexpr unsigned char Horizontal = 205;
constexpr unsigned char Vertical = 186;
}  // namespace

void DrawFrame() {
    using namespace console;
    ClearScreen();
    MoveCursor(1, 1);
    WriteText(Character(TopLeft));
    MoveCursor(1, 80);
    WriteText(Character(TopRight));
    MoveCursor(25, 1);
    WriteText(Character(BottomLeft));
    MoveCursor(25, 80);
    WriteText(Character(BottomRight));  // the screen's last cell: does not scroll
    const std::string line(78, static_cast<char>(Horizontal));
    MoveCursor(1, 2);
    WriteLine(line);
    MoveCursor(25, 2);
    WriteText(line);
    for (int row = 2; row <= 24; ++row) {
        MoveCursor(row, 1);
        WriteText(Character(Vertical));
    }
    for (int row = 2; row <= 24; ++row) {
        MoveCursor(row, 80);
        WriteText(Character(Vertical));
    }
}

}  // namespace shell
