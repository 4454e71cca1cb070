#pragma once

#include <optional>

namespace console {

// How the program sounds, on every screen, in copy practice and in a render alike. Every run
// takes this one record; the command line may change any of it.
struct SoundSettings {
    int Pitch = 950;              // Hz
    int Volume = 100;             // percent of the usual level
    std::optional<double> Speed;  // words per minute; empty keeps one clock tick to a dot
    // Samples a second of a rendered file: the live output's own rate, so that a render left at
    // its defaults is the trainer's recording, sample for sample.
    int Rate = 48000;
};

// The length of a tick in seconds at the speed asked for: a dot is one tick, and by the PARIS
// rule it lasts 1.2 seconds divided by the words per minute. Empty without a speed, which
// leaves the tick at 1/18.2 s.
inline std::optional<double> TickSeconds(const SoundSettings& sound) {
    if (!sound.Speed) return std::nullopt;
    return 1.2 / *sound.Speed;
}

// The tones' level, 1 being the usual one.
inline float Level(const SoundSettings& sound) { return static_cast<float>(sound.Volume) / 100.0f; }

}  // namespace console
