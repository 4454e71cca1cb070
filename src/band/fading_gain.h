#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "band/random_stream.h"

namespace band {

// A path's gain as it fades: a complex Gaussian process whose spectrum is a Gaussian, twice
// its rms width being the rate. Made at a low rate, a few dozen points for each hertz of the
// rate, and carried to the sample rate along straight lines, so that a sample costs two
// additions. With a depth, the level instead wanders between 0 dB and the depth below it,
// evenly in decibels, and the gain is real.
class FadingGain {
public:
    static constexpr double PointsPerHertz = 32.0;

    FadingGain(double rateHz, double meanPower, std::optional<double> depthDb, int sampleRate,
               RandomStream stream);

    struct Value {
        double Real;
        double Imaginary;
    };
    // The gains of the next samples, one each.
    void Fill(std::span<Value> gains) noexcept;

private:
    Value NewPoint() noexcept;
    void NextPoint() noexcept;

    std::optional<double> m_depthDb;
    RandomStream m_stream;
    std::int64_t m_framesPerPoint;
    std::vector<double> m_taps;  // the Gaussian filter, its squares summing to the power
    std::vector<Value> m_white;  // the last white points, a ring as long as the filter
    std::size_t m_newest = 0;
    Value m_target{};
    Value m_value{};
    Value m_step{};
    std::int64_t m_framesLeft = 1;
};

}  // namespace band
