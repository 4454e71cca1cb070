#include "band/wanted_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace band {

namespace {

constexpr int RenormaliseEvery = 256;
// The chirp's shift counts as settled at this part of where it started.
constexpr double SettledPart = 1e-6;

}  // namespace

WantedPath::WantedPath(const Conditions& conditions, const Signal& signal, std::uint32_t seed)
    : m_active(conditions.Fade.has_value() || conditions.ChirpHz.has_value()),
      m_quadratureScale(0.5 /
                        std::sin(2.0 * std::numbers::pi * signal.PitchHz / signal.SampleRate)),
      m_keyUpFrames(std::llround(KeyUpSeconds * signal.SampleRate)) {
    m_silentFrames = m_keyUpFrames;  // the first tone starts after a silence
    if (conditions.ChirpHz) {
        m_chirpStep = 2.0 * std::numbers::pi * *conditions.ChirpHz / signal.SampleRate;
        m_chirpDecay = std::exp(-1.0 / (ChirpSettleSeconds * signal.SampleRate));
    }
    if (!conditions.Fade) return;
    const Fading& fade = *conditions.Fade;
    const bool twoPaths = fade.EchoSeconds > 0.0;
    const double pathPower = twoPaths ? 0.5 : 1.0;
    m_firstPath.emplace(fade.RateHz, pathPower, fade.DepthDb, signal.SampleRate,
                        RandomStream(seed, StreamName::FirstPath));
    if (!twoPaths) return;
    m_secondPath.emplace(fade.RateHz, pathPower, std::nullopt, signal.SampleRate,
                         RandomStream(seed, StreamName::SecondPath));
    m_echo.resize(static_cast<std::size_t>(
        std::max<long long>(1, std::llround(fade.EchoSeconds * signal.SampleRate))));
}

void WantedPath::Process(std::span<const float> in, std::span<double> out) noexcept {
    for (std::size_t start = 0; start < in.size(); start += ChunkFrames) {
        const std::size_t frames = std::min(ChunkFrames, in.size() - start);
        ProcessChunk(in.subspan(start, frames), out.subspan(start, frames));
    }
}

void WantedPath::ProcessChunk(std::span<const float> in, std::span<double> out) noexcept {
    std::array<Phasor, ChunkFrames> analyticChunk;
    const std::span<Phasor> analytic(analyticChunk.data(), in.size());
    MakeAnalytic(in, analytic);
    if (m_chirpStep) Chirp(in, analytic);
    if (!m_firstPath) {
        for (std::size_t n = 0; n < in.size(); ++n) out[n] = analytic[n].Real;
        return;
    }
    std::array<FadingGain::Value, ChunkFrames> gainChunk;
    const std::span<FadingGain::Value> gains(gainChunk.data(), in.size());
    m_firstPath->Fill(gains);
    for (std::size_t n = 0; n < in.size(); ++n) {
        out[n] = gains[n].Real * analytic[n].Real - gains[n].Imaginary * analytic[n].Imaginary;
    }
    if (m_secondPath) AddEcho(analytic, out);
}

// The previous sample and its quadrature: for x = A sin(wn), x(n-1) - x(n+1) is
// -2 A sin(w) cos(wn), so the pair is the analytic signal -jA e^(jwn), turning at +w.
void WantedPath::MakeAnalytic(std::span<const float> in, std::span<Phasor> analytic) noexcept {
    const double scale = m_quadratureScale;
    double older = m_older;
    double previous = m_previous;
    for (std::size_t n = 0; n < in.size(); ++n) {
        const double newest = in[n];
        analytic[n] = {previous, (older - newest) * scale};
        older = previous;
        previous = newest;
    }
    m_older = older;
    m_previous = previous;
}

// Turns the signal by the phase the shift has run up since the key went down, the shift
// starting afresh at each key-down and dying away. The turn each sample comes from short
// series, exact to far below a sample's resolution for any shift the range allows.
void WantedPath::Chirp(std::span<const float> in, std::span<Phasor> analytic) noexcept {
    const double start = *m_chirpStep;
    const double decay = m_chirpDecay;
    double shift = m_shift;
    Phasor phase = m_chirpPhase;
    std::int64_t silentFrames = m_silentFrames;
    int sinceRenormalising = m_sinceRenormalising;
    for (std::size_t n = 0; n < in.size(); ++n) {
        if (in[n] == 0.0f) {
            ++silentFrames;
        } else {
            if (silentFrames >= m_keyUpFrames) shift = start;
            silentFrames = 0;
        }
        if (shift != 0.0) {
            const double square = shift * shift;
            const double cosine = 1.0 - square / 2.0 * (1.0 - square / 12.0);
            const double sine = shift * (1.0 - square / 6.0 * (1.0 - square / 20.0));
            const double real = phase.Real * cosine - phase.Imaginary * sine;
            phase.Imaginary = phase.Real * sine + phase.Imaginary * cosine;
            phase.Real = real;
            shift *= decay;
            if (shift < start * SettledPart) shift = 0.0;
            if (++sinceRenormalising == RenormaliseEvery) {
                const double norm =
                    1.5 - 0.5 * (phase.Real * phase.Real + phase.Imaginary * phase.Imaginary);
                phase.Real *= norm;
                phase.Imaginary *= norm;
                sinceRenormalising = 0;
            }
        }
        const Phasor sent = analytic[n];
        analytic[n] = {sent.Real * phase.Real - sent.Imaginary * phase.Imaginary,
                       sent.Real * phase.Imaginary + sent.Imaginary * phase.Real};
    }
    m_shift = shift;
    m_chirpPhase = phase;
    m_silentFrames = silentFrames;
    m_sinceRenormalising = sinceRenormalising;
}

// The second path: the signal as sent a delay ago, with a fading of its own.
void WantedPath::AddEcho(std::span<const Phasor> analytic, std::span<double> out) noexcept {
    std::array<FadingGain::Value, ChunkFrames> gainChunk;
    const std::span<FadingGain::Value> gains(gainChunk.data(), analytic.size());
    m_secondPath->Fill(gains);
    std::size_t index = m_echoIndex;
    for (std::size_t n = 0; n < analytic.size(); ++n) {
        const Phasor delayed = m_echo[index];
        m_echo[index] = analytic[n];
        index = index + 1 == m_echo.size() ? 0 : index + 1;
        out[n] += gains[n].Real * delayed.Real - gains[n].Imaginary * delayed.Imaginary;
    }
    m_echoIndex = index;
}

}  // namespace band
