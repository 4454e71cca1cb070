#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace practice {

// The main menu's spacing levels that a session uses unless told otherwise. The sender keeps
// its own speed, a dot to a clock tick, which is fast enough that a character is heard as one
// sound and not counted out element by element. Level 2 then leaves a silence of seven dot
// lengths between characters, room to recognise each one and type it while the next begins,
// where level 1 runs them closer than ordinary spacing; level 3 between groups gives a
// second's pause before each group, once the answer is in.
inline constexpr int DefaultSpacing = 2;
inline constexpr int DefaultGroupSpacing = 3;

struct PracticeRequest {
    std::optional<int> Lesson;  // empty: the lesson the progress file has reached
    std::string Set;            // characters that sound; not empty: practise these instead
    int GroupSize = 5;
    int Groups = 20;
    int Spacing = DefaultSpacing;
    int GroupSpacing = DefaultGroupSpacing;
    std::optional<std::uint32_t> Seed;  // empty: from the time of day
    // The length of a tick, a dot, in seconds, as the sound options set it; empty: 1/18.2 s.
    std::optional<double> TickSeconds;
    std::filesystem::path ProgressFolder;
    std::string StartedAt;  // the local date and time the record carries
};

// The whole session: the traps and spacing, the groups, the line appended to the progress
// file, and the results screen, which a key ends. F9 ends the groups early, and the results
// follow; F10, a fatal error or a signal end the program, and the finished groups are still
// kept. Never returns: ends as a ProgramExit, with status 1 and the reason when the progress
// could not be kept.
[[noreturn]] void RunPractice(const PracticeRequest& request);

// "2026-12-22T15:52:03+0100", in local time.
std::string LocalTimeText(std::chrono::system_clock::time_point when);

}  // namespace practice
