#include "modes/character_learning.h"

#include <string>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/palette.h"
#include "morse/sender.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace modes {

using namespace std::string_view_literals;

const std::array<std::string_view, 12> CodeTableRows = {
    "[A] \xF9-            [M] --           [Y] -\xF9-- "sv,
    "[B] -\xF9\xF9\xF9          [N] -\xF9           [Z] --\xF9\xF9 "sv,
    "[C] -\xF9-\xF9          [O] ---          [1] \xF9----"sv,
    "[D] -\xF9\xF9           [P] \xF9--\xF9         [2] \xF9\xF9---"sv,
    "[E] \xF9             [Q] --\xF9-         [3] \xF9\xF9\xF9--"sv,
    "[F] \xF9\xF9-\xF9          [R] \xF9-\xF9          [4] \xF9\xF9\xF9\xF9-"sv,
    "[G] --\xF9           [S] \xF9\xF9\xF9          [5] \xF9\xF9\xF9\xF9\xF9"sv,
    "[H] \xF9\xF9\xF9\xF9          [T] -            [6] -\xF9\xF9\xF9\xF9"sv,
    "[I] \xF9\xF9            [U] \xF9\xF9-          [7] --\xF9\xF9\xF9"sv,
    "[J] \xF9---          [V] \xF9\xF9\xF9-         [8] ---\xF9\xF9"sv,
    "[K] -\xF9-           [W] \xF9--          [9] ----\xF9"sv,
    "[L] \xF9-\xF9\xF9          [X] -\xF9\xF9-         [0] -----"sv,
};

namespace {

using namespace console;
using shell::Character;
using namespace console::glyph;

std::string BoxEdge(unsigned char left, unsigned char right) {
    return Character(left) + std::string(44, static_cast<char>(DoubleHorizontal)) +
           Character(right);
}

void DrawScreen() {
    shell::DrawFrame();
    MoveCursor(2, 24);
    WriteLine("Character Learning - F9 to exit");
    SetColours(Red, Blue);
    MoveCursor(3, 24);
    WriteLine(std::string(31, static_cast<char>(DoubleHorizontal)));
    SetColours(Yellow, Blue);
    MoveCursor(6, 17);
    WriteLine(BoxEdge(DoubleTopLeft, DoubleTopRight));
    for (std::size_t k = 0; k < CodeTableRows.size(); ++k) {
        MoveCursor(7 + static_cast<int>(k), 17);
        SetColours(Yellow, Blue);
        WriteText(Character(DoubleVertical));
        SetColours(LightCyan, Blue);
        WriteText(CodeTableRows[k]);
        SetColours(Yellow, Blue);
        WriteText(Character(DoubleVertical));
    }
    SetColours(Yellow, Blue);
    MoveCursor(19, 17);
    WriteLine(BoxEdge(DoubleBottomLeft, DoubleBottomRight));
    SetColours(LightCyan, Blue);
    MoveCursor(21, 30);
    WriteText("Enter a letter ");
    SetColours(Yellow, Blue);
    WriteText("[ ]");
    SetColours(LightCyan, Blue);
}

}  // namespace

void CharacterLearning() {
    DrawScreen();
    for (;;) {
        shell::ArmMenuKey();
        MoveCursor(21, 46, 1);
        std::string key = shell::GetKey(shell::AnyKey);
        SetColours(Red, Blue);
        MoveCursor(CursorRow(), CursorColumn(), 0);
        WriteText(key);
        SetColours(LightCyan, Blue);
        morse::SendMorse(key, 1.0f);
    }
}

}  // namespace modes
