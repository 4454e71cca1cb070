#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "console/sound_settings.h"
#include "practice/koch.h"
#include "practice/material_kind.h"
#include "practice/material_source.h"
#include "practice/progress.h"

namespace practice {

// A session sends standard timing unless told otherwise: characters at 20 words per minute,
// fast enough that a character is heard as one sound and not counted out element by element,
// spaced out by Farnsworth's rule to 15 words per minute, room to recognise each one and type
// it while the next begins.
inline constexpr double DefaultCharacterSpeed = 20.0;
inline constexpr double DefaultEffectiveSpeed = 15.0;

// The main menu's spacing levels that a session in the program's own timing uses unless told
// otherwise, at the sender's own speed, a dot to a clock tick. Level 2 leaves a silence of
// seven dot lengths between characters, where level 1 runs them closer than ordinary spacing;
// level 3 between groups gives a second's pause before each group, once the answer is in.
inline constexpr int DefaultSpacing = 2;
inline constexpr int DefaultGroupSpacing = 3;

struct PracticeRequest {
    Material What = Material::Groups;
    std::string TextFile;       // for a text: the file whose words are sent
    std::optional<int> Lesson;  // empty: the lesson the progress file has reached
    std::string Set;            // characters that sound; not empty: practise these instead
    int GroupSize = 5;          // random groups only
    int Groups = 20;            // answers, of material that is not sent whole
    int Spacing = DefaultSpacing;
    int GroupSpacing = DefaultGroupSpacing;
    std::optional<std::uint32_t> Seed;  // empty: from the time of day
    // How the groups sound: the timing and its speeds, and the pitch. Its speed sets the
    // length of a tick, a dot, as the device's.
    console::SoundSettings Sound;
    std::filesystem::path ProgressFolder;
    std::string StartedAt;  // the local date and time the record carries
};

// What a session reads and checks before it takes the screen: the progress so far, the drill
// and the material it draws on.
struct PreparedPractice {
    History Kept;
    std::string ReadProblem;  // why the progress so far could not be read; empty when it could
    int Reached = FirstLesson;
    Drill Practised;
    PreparedMaterial Material;
};

// Raises SetupError, while the terminal is still the shell's, when the material cannot be
// had: a lesson or set that makes no word or call, a text that cannot be read or has no word
// that sounds.
PreparedPractice PreparePractice(const PracticeRequest& request);

// The whole session: the traps and spacing, the groups, the line appended to the progress
// file, and the results screen, which a key ends. F9 ends the groups early, and the results
// follow; F10, a fatal error or a signal end the program, and the finished groups are still
// kept. Never returns: ends as a ProgramExit, with status 1 and the reason when the progress
// could not be kept.
[[noreturn]] void RunPractice(const PracticeRequest& request, PreparedPractice& prepared);
// Prepared first; a refusal of the material then comes with the screen already taken.
[[noreturn]] void RunPractice(const PracticeRequest& request);

// "2026-12-22T15:52:03+0100", in local time.
std::string LocalTimeText(std::chrono::system_clock::time_point when);

}  // namespace practice
