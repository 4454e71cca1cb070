#include "shell/settings.h"

#include <array>
#include <cassert>

#include "shell/traps.h"

namespace shell {

namespace {
constexpr std::array<float, 5> CharacterGaps = {1.0f, 6.0f, 11.0f, 17.0f, 23.0f};
constexpr std::array<float, 5> GroupGaps = {1.0f, 6.0f, 12.0f, 17.0f, 23.0f};
Settings g_settings;
}  // namespace

Settings& CurrentSettings() { return g_settings; }

void SetCharacterSpacing(int level) {
    assert(level >= 1 && level <= 5);
    PollEvents();
    g_settings.CharacterSpacing = level;
    PollEvents();
    g_settings.CharacterGap =
        console::ClockTick(CharacterGaps[static_cast<std::size_t>(level - 1)]);
}

void SetGroupSpacing(int level) {
    assert(level >= 1 && level <= 5);
    PollEvents();
    g_settings.GroupSpacing = level;
    PollEvents();
    g_settings.GroupGap = console::ClockTick(GroupGaps[static_cast<std::size_t>(level - 1)]);
}

}  // namespace shell
