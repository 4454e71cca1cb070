#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "console/sound_settings.h"
#include "drills/instant.h"

namespace drills {

struct InstantRequest {
    std::optional<int> Lesson;  // empty: the lesson copy practice has reached
    std::string Set;            // characters that sound; not empty: drill these instead
    int Characters = InstantLength;
    // As the device was built with: the characters sound at its speed and in its timing.
    console::SoundSettings Sound;
    std::optional<std::uint32_t> Seed;  // empty: from the time of day
    std::filesystem::path ProgressFolder;
    std::string StartedAt;  // the local date and time the record carries
};

// The whole drill: the characters, the line appended to the progress file, and the results
// screen, which a key ends. F9 ends the drill early and the results follow; F10, a fatal error
// or a signal end the program, and the characters answered are still kept. Never returns:
// ends as a ProgramExit, with status 1 and the reason when the progress could not be kept.
[[noreturn]] void RunInstant(const InstantRequest& request);

}  // namespace drills
