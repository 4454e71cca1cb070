#include "band/fading_gain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace band {

namespace {

// A Gaussian power spectrum of rms width s comes from a Gaussian filter whose impulse response
// has the rms width 1 / (2 sqrt(2) pi s) in time.
std::vector<double> GaussianTaps(double rateHz, double pointsPerSecond, double power) {
    const double spectrumWidth = rateHz / 2.0;
    const double timeWidth =
        pointsPerSecond / (2.0 * std::numbers::sqrt2 * std::numbers::pi * spectrumWidth);
    const auto half = static_cast<int>(std::ceil(4.0 * timeWidth));
    std::vector<double> taps;
    double squares = 0.0;
    for (int n = -half; n <= half; ++n) {
        const double tap = std::exp(-0.5 * n * n / (timeWidth * timeWidth));
        taps.push_back(tap);
        squares += tap * tap;
    }
    const double scale = std::sqrt(power / squares);
    for (double& tap : taps) tap *= scale;
    return taps;
}

}  // namespace

FadingGain::FadingGain(double rateHz, double meanPower, std::optional<double> depthDb,
                       int sampleRate, RandomStream stream)
    : m_depthDb(depthDb),
      m_stream(stream),
      m_framesPerPoint(
          std::max<std::int64_t>(1, std::llround(sampleRate / (PointsPerHertz * rateHz)))) {
    m_taps = GaussianTaps(rateHz, sampleRate / static_cast<double>(m_framesPerPoint), meanPower);
    m_white.resize(m_taps.size());
    // A full history, so the gain is steady from the first sample on.
    for (Value& point : m_white) {
        point = {m_stream.Gaussian() * std::numbers::sqrt2 / 2.0,
                 m_stream.Gaussian() * std::numbers::sqrt2 / 2.0};
    }
    m_target = NewPoint();
    NextPoint();
}

FadingGain::Value FadingGain::NewPoint() noexcept {
    m_newest = (m_newest + 1) % m_white.size();
    m_white[m_newest] = {m_stream.Gaussian() * std::numbers::sqrt2 / 2.0,
                         m_stream.Gaussian() * std::numbers::sqrt2 / 2.0};
    Value sum{0.0, 0.0};
    std::size_t index = m_newest;
    for (const double tap : m_taps) {
        sum.Real += tap * m_white[index].Real;
        sum.Imaginary += tap * m_white[index].Imaginary;
        index = index == 0 ? m_white.size() - 1 : index - 1;
    }
    if (!m_depthDb) return sum;
    // The real part, of variance half the power, as a normal value, then as its place in the
    // normal distribution: an even spread over 0 to 1.
    const double place = 0.5 * std::erfc(-sum.Real);
    return {std::pow(10.0, -*m_depthDb * place / 20.0), 0.0};
}

// Point to point in runs, the line's state in locals: the gains are doubles too, and might
// otherwise be taken to overlap it.
void FadingGain::Fill(std::span<Value> gains) noexcept {
    for (std::size_t n = 0; n < gains.size();) {
        const auto run = static_cast<std::size_t>(
            std::min<std::int64_t>(m_framesLeft, static_cast<std::int64_t>(gains.size() - n)));
        Value value = m_value;
        const Value step = m_step;
        for (const std::size_t end = n + run; n < end; ++n) {
            gains[n] = value;
            value.Real += step.Real;
            value.Imaginary += step.Imaginary;
        }
        m_value = value;
        m_framesLeft -= static_cast<std::int64_t>(run);
        if (m_framesLeft == 0) NextPoint();
    }
}

void FadingGain::NextPoint() noexcept {
    m_value = m_target;
    m_target = NewPoint();
    const auto frames = static_cast<double>(m_framesPerPoint);
    m_step = {(m_target.Real - m_value.Real) / frames,
              (m_target.Imaginary - m_value.Imaginary) / frames};
    m_framesLeft = m_framesPerPoint;
}

}  // namespace band
