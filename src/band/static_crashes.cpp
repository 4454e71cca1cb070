#include "band/static_crashes.h"

#include <algorithm>
#include <cmath>

namespace band {

namespace {

constexpr double CrashRiseSeconds = 0.001;
constexpr double ShortestCrashSeconds = 0.015;  // time constants of the decay
constexpr double LongestCrashSeconds = 0.120;
constexpr double DiedAway = 1e-4;  // of a median crash's peak

double FromDb(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

StaticCrashes::StaticCrashes(double level, double signalPower, double noiseGain, double impulsePeak,
                             int sampleRate, RandomStream stream)
    : m_stream(stream), m_sampleRate(sampleRate), m_level(level) {
    const double median = FromDb(MedianLevelDb(level));
    // A click's peak after the filter is its height times the impulse response's peak; a
    // crash's power after the filter is its noise power times the filter's noise gain.
    m_clickAmplitude = median * std::sqrt(2.0 * signalPower) / impulsePeak;
    m_crashAmplitude = median * std::sqrt(signalPower / noiseGain);
    m_quiet = DiedAway * m_crashAmplitude;
    m_untilClick = Wait(ClicksPerSecondPerLevel * level);
    m_untilCrash = Wait(CrashesPerSecondPerLevel * level);
}

// From one event to the next, only a crash's noise, if one sounds.
void StaticCrashes::AddTo(std::span<double> mix) noexcept {
    for (std::size_t n = 0; n < mix.size();) {
        if (m_untilClick == 0) Click(mix[n]);
        if (m_untilCrash == 0) StartCrash();
        const std::int64_t run =
            std::min({m_untilClick, m_untilCrash, static_cast<std::int64_t>(mix.size() - n)});
        AddCrash(mix.subspan(n, static_cast<std::size_t>(run)));
        m_untilClick -= run;
        m_untilCrash -= run;
        n += static_cast<std::size_t>(run);
    }
}

void StaticCrashes::AddCrash(std::span<double> mix) noexcept {
    double slow = m_slow;
    double fast = m_fast;
    if (slow == 0.0) return;
    const double slowDecay = m_slowDecay;
    const double fastDecay = m_fastDecay;
    const double quiet = m_quiet;
    for (double& sample : mix) {
        sample += (slow - fast) * m_stream.Gaussian();
        slow *= slowDecay;
        fast *= fastDecay;
        // The rise is long over by then; left to die away, it would end in subnormal numbers.
        if (fast < quiet) fast = 0.0;
        if (slow < quiet) {
            slow = fast = 0.0;
            break;
        }
    }
    m_slow = slow;
    m_fast = fast;
}

// The time to the next event of a Poisson stream, in samples, at least one.
std::int64_t StaticCrashes::Wait(double perSecond) noexcept {
    const double seconds = -std::log(1.0 - m_stream.Uniform()) / perSecond;
    return std::max<std::int64_t>(1, std::llround(seconds * m_sampleRate));
}

double StaticCrashes::Loudness() noexcept { return FromDb(LevelSpreadDb * m_stream.Gaussian()); }

void StaticCrashes::Click(double& sample) noexcept {
    const double height = m_clickAmplitude * Loudness();
    sample += (m_stream.Next() & 1) != 0 ? height : -height;
    m_untilClick = Wait(ClicksPerSecondPerLevel * m_level);
}

// A crash that strikes while another dies away adds to what is left of it and takes over its
// decay, so the envelope never jumps.
void StaticCrashes::StartCrash() noexcept {
    const double peak = m_crashAmplitude * Loudness();
    const double decaySeconds =
        ShortestCrashSeconds + (LongestCrashSeconds - ShortestCrashSeconds) * m_stream.Uniform();
    const double now = m_slow - m_fast;
    m_slow = now + peak;
    m_fast = peak;
    m_slowDecay = std::exp(-1.0 / (decaySeconds * m_sampleRate));
    m_fastDecay = std::exp(-1.0 / (CrashRiseSeconds * m_sampleRate));
    m_untilCrash = Wait(CrashesPerSecondPerLevel * m_level);
}

}  // namespace band
