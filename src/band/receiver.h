#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "band/conditions.h"
#include "band/random_stream.h"
#include "band/receiver_filter.h"
#include "band/static_crashes.h"
#include "band/stations.h"
#include "band/wanted_path.h"

namespace band {

// What the receiver hears: the wanted signal as the band brings it, the noise, the other
// stations and the static, through the receiver's filter and at a level that leaves room for
// the noise's peaks. Built on the program thread; Process may then run on the sound thread:
// it allocates nothing, takes no lock and does no I/O.
class Receiver {
public:
    // The mix's power at a key-down, all of it in the band, against the wanted signal's own:
    // at the lowest signal-to-noise ratio the noise's peaks then stay inside full scale (at
    // the full volume, full scale is five times the noise's rms).
    static constexpr double MixPower = 0.3;

    // Raises console::SetupError for conditions out of range (CheckConditions).
    Receiver(const Conditions& conditions, const Signal& signal, std::uint32_t seed);
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Replaces the wanted signal, block by block in blocks of any size, with what the receiver
    // hears; silence between tones still gives the noise. With no conditions the samples are
    // left as they are.
    void Process(std::span<float> samples) noexcept;

    // The amplitude a wanted key-down at the pitch comes out with, as a part of what went in.
    double SignalGain() const { return m_outputGain; }
    const ReceiverFilter* Filter() const { return m_filter ? &*m_filter : nullptr; }

private:
    static constexpr std::size_t ChunkFrames = 256;
    void ProcessChunk(std::span<float> samples) noexcept;

    std::optional<ReceiverFilter> m_filter;  // empty: nothing to do
    WantedPath m_wanted;
    std::optional<RandomStream> m_noise;
    double m_noiseAmplitude = 0.0;
    std::vector<StationTone> m_stations;
    std::optional<StaticCrashes> m_static;
    double m_outputGain = 1.0;
    std::array<double, ChunkFrames> m_mix{};
};

}  // namespace band
