#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/sound_settings.h"
#include "practice/material_kind.h"

namespace program {

// The settings file as --save-settings is to write it, before the run.
struct SettingsChange {
    std::filesystem::path File;
    std::string Text;
    bool operator==(const SettingsChange&) const = default;
};

// What the command line asks the program to do.
enum class Action {
    Trainer,
    Help,
    Version,
    Practice,
    Progress,
    Render,
    RenderRandom,
    Race,
    Instant
};

struct Options {
    Action What = Action::Trainer;
    // The words that are not options, joined with single blanks and taken from the user's
    // encoding into the code page: the character set, as the command line has always given it.
    std::string CommandLine;
    console::SoundSettings Sound;  // for every screen, the practice session and rendering

    // The practice session, and instant recognition's lesson or set.
    practice::Material Material = practice::Material::Groups;
    std::string TextFile;  // --text FILE
    std::optional<int> Lesson;
    std::optional<std::string> Set;
    int GroupSize = 5;
    int Groups = 20;
    // The main menu's levels 1 to 5; empty leaves the choice to the session or the renderer.
    std::optional<int> Spacing;
    std::optional<int> GroupSpacing;
    std::optional<std::uint32_t> Seed;

    // Rendering.
    std::string Input;              // --render FILE; "-" is standard input
    long long Count = 0;            // --render-random COUNT
    std::string Output;             // -o
    std::optional<int> Bitrate;     // kbit/s, for a .mp3 or a .opus
    std::optional<double> Quality;  // 0 to 10, for a .ogg
    bool Chapters = false;          // --render cut into files at the headings
    std::optional<int> SplitMinutes;
    std::optional<int> Jobs;

    std::optional<SettingsChange> SaveSettings;

    bool operator==(const Options&) const = default;
};

// Options are lower-case words that start with "--", and "-o"; every other word is part of
// the character set, as it always was. A value may follow as the next word or after "=".
// Raises SetupError (exit status 2) with one line naming the valid form for an unknown or
// repeated option, a missing or out-of-range value, a set character that does not sound, or
// an option that does not go with the action asked for.
//
// The settings file, when one is named, is read through the same table for the runs that take
// settings: each line sets the option of its name where the command line does not give it, so
// the command line overrides the file. A setting that does not go with the run (an option of
// another run, or one that cannot go with what the command line or this run's defaults ask)
// is left out; of two lines that cannot go together the later one is kept. A line that does
// not parse, or a file that cannot be read, raises SetupError naming the file and the line.
Options ParseOptions(int argc, const char* const* argv,
                     const std::filesystem::path& settingsFile = {});

// Every range and default it names is the one the options take.
std::string HelpText();
std::string_view VersionText();

}  // namespace program
