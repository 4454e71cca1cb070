#pragma once

#include <optional>

namespace console {

// The rhythm the elements and pauses keep.
enum class Timing {
    // The trainer's own: a dash of four dot lengths, the gaps set by the main menu's levels.
    Program,
    // International Morse: a dash of three units, one between the elements of a character,
    // three between characters and seven between words, so that PARIS is 50 units.
    Standard,
};

// How the program sounds, on every screen, in copy practice and in a render alike. Every run
// takes this one record; the command line may change any of it.
struct SoundSettings {
    int Pitch = 950;              // Hz
    int Volume = 100;             // percent of the usual level
    std::optional<double> Speed;  // words per minute; empty keeps one clock tick to a dot
    // Samples a second of a rendered file: the live output's own rate, so that a render left at
    // its defaults is the trainer's recording, sample for sample.
    int Rate = 48000;
    console::Timing Timing = console::Timing::Program;
    // Farnsworth spacing, in standard timing only: the effective speed in words per minute, at
    // most the character speed, reached by stretching only the gaps between characters and
    // words. Empty: the characters' own spacing.
    std::optional<double> EffectiveSpeed;

    bool operator==(const SoundSettings&) const = default;
};

// The dot of the clock tick, 1/18.2 s, as a character speed by the PARIS rule.
inline constexpr double TickSpeed = 1.2 * 18.2;

// The length of a tick in seconds at the speed asked for: a dot is one tick, and by the PARIS
// rule it lasts 1.2 seconds divided by the words per minute. Empty without a speed, which
// leaves the tick at 1/18.2 s.
inline std::optional<double> TickSeconds(const SoundSettings& sound) {
    if (!sound.Speed) return std::nullopt;
    return 1.2 / *sound.Speed;
}

// The character speed in words per minute: the speed asked for, or that of a dot to a tick.
inline double CharacterSpeed(const SoundSettings& sound) { return sound.Speed.value_or(TickSpeed); }

// The tones' level, 1 being the usual one.
inline float Level(const SoundSettings& sound) { return static_cast<float>(sound.Volume) / 100.0f; }

}  // namespace console
