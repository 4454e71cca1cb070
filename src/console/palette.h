#pragma once

namespace console {

// The 16 PC text colours, by their numbers; a background is one of the first eight.
enum Colour : int {
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGrey,
    DarkGrey,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White,
};

}  // namespace console
