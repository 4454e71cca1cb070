#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/sound_settings.h"

namespace render {

// What to render, and how it is to sound.
struct Request {
    // A text file played as the file reader plays it ("-" is standard input); when empty,
    // Count random characters from the set instead, in groups of five.
    std::string Input;
    std::int64_t Count = 0;
    std::string CharacterSet;
    std::optional<std::uint32_t> Seed;  // empty: from the time of day, like the screen

    std::string Output;          // its ending gives the format; the sound's rate is the file's
    std::optional<int> Bitrate;  // kbit/s, MP3 only

    // The main menu's levels; empty keeps the gaps the program starts with.
    std::optional<int> Spacing;
    std::optional<int> GroupSpacing;

    console::SoundSettings Sound;
};

struct Outcome {
    int Status = 0;
    std::string Message;  // one line for standard error; empty when there is nothing to say
    // The random characters sent, for standard output once the file is in place: groups
    // parted by blanks, thirteen to a line.
    std::string Sent;
};

// Renders as fast as the machine allows, without taking the terminal over, and puts the file
// in place only once it is whole. Raises SetupError (exit status 2) for an output that cannot
// have the format or rate asked for, or that is the input itself; any other failure is status
// 1 with its message, a terminating signal 128 plus its number.
Outcome Render(const Request& request, const std::function<int()>& pendingSignal);

// Refuses, with SetupError, what the output's format cannot take.
void CheckOutput(const Request& request);

}  // namespace render
