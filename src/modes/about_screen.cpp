#include "modes/about_screen.h"

#include <array>
#include <cstdlib>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/palette.h"
#include "shell/prompts.h"
#include "shell/text.h"

namespace modes {

namespace {

using namespace console;
using shell::Character;
using namespace console::glyph;

constexpr std::size_t LineLength = 60;

std::string Centred(std::string_view text) {
    const std::size_t left = (LineLength - text.size()) / 2;
    std::string line(left, ' ');
    line += text;
    line.resize(LineLength, ' ');
    return line;
}

std::string Contact() {
    const char* setting = std::getenv("VEKMC1_CONTACT");
    return setting != nullptr && *setting != '\0' ? setting : std::string(DefaultContact());
}

void LeftEdge() {
    SetColours(Yellow, Blue);
    WriteText(Character(LeftHalf));
}

void RightEdge() {
    SetColours(Yellow, Blue);
    WriteText(Character(RightHalf));
}

void Blanks(std::size_t count) {
    SetColours(LightCyan, Blue);
    WriteText(std::string(count, ' '));
}

void Button(std::string_view piece) {
    SetColours(Red, Blue);
    WriteText(piece);
}

void DrawBox() {
    const std::array<std::string, 7> lines = {
        Centred("vekmc1 was designed and written by the vekmc1 developers."),
        Centred("Thanks to everyone who tested it, and to all who use it."),
        " I hope it helps you learn/practice morse code in some way. ",
        "If you have success stories, praise, comments, suggestions, ",
        "       hate-mail, found bugs, general chit-chat, etc.       ",
        ContactLine(Contact()),
        std::string(LineLength, ' '),
    };
    const std::string buttonTop =
        " " + Character(218) + std::string(4, static_cast<char>(196)) + Character(191);
    const std::string buttonSide = " " + Character(179);
    const std::string buttonBottom =
        " " + Character(192) + std::string(4, static_cast<char>(196)) + Character(217);

    SetColours(Yellow, Blue);
    MoveCursor(8, 10);
    WriteLine(std::string(62, static_cast<char>(LowerHalf)));
    for (std::size_t j = 0; j < lines.size(); ++j) {
        MoveCursor(9 + static_cast<int>(j), 10);
        LeftEdge();
        SetColours(LightCyan, Blue);
        WriteText(lines[j]);
        RightEdge();
    }
    MoveCursor(16, 10);
    LeftEdge();
    Blanks(26);
    Button(buttonTop);
    Blanks(27);
    RightEdge();
    MoveCursor(17, 10);
    LeftEdge();
    Blanks(26);
    Button(buttonSide);
    SetColours(Yellow, Blue);
    WriteText(" OK");
    Button(buttonSide);
    Blanks(27);
    RightEdge();
    MoveCursor(18, 10);
    LeftEdge();
    Blanks(26);
    Button(buttonBottom);
    Blanks(27);
    RightEdge();
    SetColours(Yellow, Blue);
    MoveCursor(19, 10);
    WriteText(std::string(62, static_cast<char>(UpperHalf)));
}

}  // namespace

std::string_view DefaultContact() { return VEKMC1_DEFAULT_CONTACT; }

std::string ContactLine(std::string_view contact) {
    std::string address;
    for (const char character : contact) {
        // Only plain printable characters reach the box, so a setting cannot move the cursor
        // or draw outside its line.
        address += character >= 32 && character < 127 ? character : '?';
    }
    for (const std::string_view lead : {"Please e-mail them to ", "E-mail: ", ""}) {
        if (lead.size() + address.size() <= LineLength) return Centred(std::string(lead) + address);
    }
    return address.substr(0, LineLength);
}

void AboutScreen() {
    DrawBox();
    SetColours(LightCyan, Blue);
    MoveCursor(CursorRow(), CursorColumn(), 0);
    shell::GetKey(shell::AnyKey);
}

}  // namespace modes
