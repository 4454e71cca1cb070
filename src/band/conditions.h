#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace band {

// What the receiver hears besides the wanted signal, and what the band does to that signal on
// its way. Nothing set: the receiver passes the wanted signal through untouched.

struct Range {
    double Lowest;
    double Highest;
    bool Holds(double value) const { return value >= Lowest && value <= Highest; }
};

inline constexpr double DefaultBandwidth = 500.0;  // Hz
inline constexpr Range BandwidthRange{100.0, 3000.0};
inline constexpr Range SnrRange{-15.0, 30.0};        // dB, in the receiver's bandwidth
inline constexpr Range FadingRateRange{0.05, 2.0};   // Hz
inline constexpr Range FadingDepthRange{1.0, 60.0};  // dB
inline constexpr Range StaticLevelRange{1.0, 10.0};
inline constexpr Range ChirpRange{1.0, 500.0};         // Hz
inline constexpr double DefaultStationSpread = 300.0;  // Hz either side of the pitch
inline constexpr Range StationSpreadRange{0.0, 1000.0};
inline constexpr Range StationLevelRange{-40.0, 20.0};  // dB against the wanted signal
inline constexpr std::size_t MostStations = 16;

// The fading of the wanted signal. The rate is its Doppler spread: twice the rms width of its
// Gaussian spectrum, as the ionospheric profiles give their spread, so that a fading at 0.5 Hz
// and the moderate profile's paths fade alike.
struct Fading {
    double RateHz = 0.5;
    // Empty: Rayleigh fading, whose nulls go as deep as chance takes them. Set: the level
    // wanders between its own and this many dB below it, evenly in decibels.
    std::optional<double> DepthDb;
    // Above 0: a second Rayleigh path of the same mean power, this much later (the two-path
    // profiles). Not with a depth.
    double EchoSeconds = 0.0;

    static Fading Rayleigh(double rateHz) { return {rateHz, std::nullopt, 0.0}; }
    static Fading Limited(double rateHz, double depthDb) { return {rateHz, depthDb, 0.0}; }
};

enum class Profile { Good, Moderate, Poor };

// A span of key-down or key-up, in samples at the output rate.
struct KeyedSpan {
    bool Down;
    std::int64_t Frames;
    bool operator==(const KeyedSpan&) const = default;
};
using Schedule = std::vector<KeyedSpan>;

// Another station on the band: its own pitch and level, keyed as its schedule says with the
// program's rise and fall.
struct Station {
    double OffsetHz = 0.0;  // from the wanted pitch
    double LevelDb = 0.0;   // its key-down power against the wanted signal's
    Schedule Keying;
    bool Repeat = false;  // starts its schedule again when it ends, instead of falling silent
};

struct Conditions {
    // The receiver's filter around the pitch; DefaultBandwidth when empty and anything else is
    // on. It filters everything heard: the signal, the noise, the stations and the static.
    std::optional<double> BandwidthHz;
    // White Gaussian noise: the wanted signal's key-down power over the noise's in the
    // bandwidth, in dB.
    std::optional<double> SnrDb;
    std::optional<Fading> Fade;
    std::vector<Station> Stations;
    std::optional<double> StaticLevel;  // crashes of static; more and louder as it grows
    std::optional<double> ChirpHz;      // the pitch's shift at each key-down, settling away

    bool Any() const {
        return BandwidthHz || SnrDb || Fade || !Stations.empty() || StaticLevel || ChirpHz;
    }
};

// The wanted signal as the program renders it: a sine at the pitch, keyed with its rise and
// fall, exactly silent between tones.
struct Signal {
    int SampleRate = 48000;
    double PitchHz = 950.0;
    double KeyDownAmplitude = 0.5;  // the peak of a key-down, the volume included
};

// The established two-path ionospheric profiles, with a noise level that suits each.
Conditions ProfileConditions(Profile profile);

// Raises console::SetupError, saying what is out of range, for conditions the receiver cannot
// give for this signal.
void CheckConditions(const Conditions& conditions, const Signal& signal);

}  // namespace band
