#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "console/sound_settings.h"
#include "drills/best_scores.h"
#include "drills/race.h"

namespace drills {

struct RaceRequest {
    RaceKind Kind = RaceKind::Calls;
    double StartSpeed = RaceStartSpeed;
    int Calls = RaceLength;
    // As the device was built with: the race's speeds are sent in the ticks of its speed.
    console::SoundSettings Sound;
    std::optional<std::uint32_t> Seed;  // empty: from the time of day
    std::filesystem::path StateFolder;
    std::string StartedAt;  // the local date and time the best scores carry
};

// The whole race: its calls, the best scores kept in the state folder, and the results screen,
// which a key ends. F9 ends the race early and the results follow, but only a whole race counts
// among the best; F10 or a signal end the program. Never returns: ends as a ProgramExit, with
// status 1 and the reason when the best scores could not be kept.
[[noreturn]] void RunRace(const RaceRequest& request);

}  // namespace drills
