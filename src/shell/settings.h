#pragma once

#include <string>
#include <string_view>

#include "console/clock_tick.h"

namespace shell {

inline constexpr std::string_view DefaultCharacterSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
inline constexpr std::size_t CharacterSetLength = 36;

// The one record of shared settings, alive for the whole run. A level serves only the menu's
// highlight; the gap is what the modes ask of the tone service.
struct Settings {
    int CharacterSpacing = 3;
    console::ClockTick CharacterGap{18.2f};
    int GroupSpacing = 3;
    console::ClockTick GroupGap{18.2f};
    std::string CharacterSet{DefaultCharacterSet};
};

Settings& CurrentSettings();

// The menu's spacing keys: each sets a level, then its gap. Level 3 gives 12 ticks for
// groups, not 11: intended.
void SetCharacterSpacing(int level);
void SetGroupSpacing(int level);

}  // namespace shell
