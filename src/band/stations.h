#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "band/conditions.h"

namespace band {

// A station's own timing: each span longer or shorter by chance, in proportion to its length,
// and its key-downs heavier (or lighter, below 0) by a share of their length that the key-up
// after them gives back, so the station keeps its speed.
struct Fist {
    double Jitter = 0.08;  // the spread of a span's length, as a part of it
    double Weight = 0.0;
};

// The schedule with the fist's errors, drawn from the seed and the station's number. No span
// gets shorter than a quarter of what it was, nor than one sample.
Schedule WithTimingErrors(const Schedule& schedule, const Fist& fist, std::uint32_t seed,
                          std::uint64_t station = 0);

// Where the other stations are: spread over the pitch plus or minus the spread, one to each
// equal share of it in a shuffled order, none under the lowest pitch a receiver passes; each
// at a level of its own, from 12 dB under the wanted signal to 3 dB over it.
struct Placement {
    double OffsetHz;
    double LevelDb;
};
std::vector<Placement> PlaceStations(std::size_t count, double spreadHz, double pitchHz,
                                     std::uint32_t seed);

// One station's tone, keyed by its schedule, with the program's raised-cosine rise and fall
// inside each key-down.
class StationTone {
public:
    StationTone(const Station& station, const Signal& signal);

    // Adds the station's samples to the mix.
    void AddTo(std::span<double> mix) noexcept;

private:
    bool StartNextSpan() noexcept;
    void AddKeyDown(std::span<double> mix) noexcept;
    double Envelope(std::int64_t position) const noexcept;

    Schedule m_keying;
    bool m_repeat;
    double m_amplitude;
    double m_stepReal;
    double m_stepImaginary;
    std::int64_t m_rampFrames;
    std::vector<double> m_rise;  // one ramp's rise, built once; the fall is its mirror

    std::size_t m_next = 0;  // the span to start next
    bool m_down = false;
    std::int64_t m_spanFrames = 0;
    std::int64_t m_position = 0;
    std::int64_t m_spanRamp = 0;
    double m_phasorReal = 1.0;
    double m_phasorImaginary = 0.0;
    int m_sinceRenormalising = 0;
};

}  // namespace band
