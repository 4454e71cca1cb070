#pragma once

#include <cstdint>
#include <span>

#include "band/random_stream.h"

namespace band {

// Static from distant lightning: single clicks, and crashes that strike at once and die away
// over tens of milliseconds. Both come at random times, more often and louder as the level
// grows; each one's loudness is spread around the level's by chance.
class StaticCrashes {
public:
    static constexpr double ClicksPerSecondPerLevel = 0.6;
    static constexpr double CrashesPerSecondPerLevel = 0.15;
    // The median's in-band peak against the wanted signal's key-down, in dB: LEVEL 1 is 10 dB
    // under it, LEVEL 10 over it by 8, where the loudest crashes reach full scale.
    static double MedianLevelDb(double level) { return -12.0 + 2.0 * level; }
    static constexpr double LevelSpreadDb = 5.0;

    // signalPower: the wanted signal's key-down power in the band. The filter's noise gain and
    // impulse peak set how loud a crash and a click are once filtered.
    StaticCrashes(double level, double signalPower, double noiseGain, double impulsePeak,
                  int sampleRate, RandomStream stream);

    void AddTo(std::span<double> mix) noexcept;

private:
    std::int64_t Wait(double perSecond) noexcept;
    void AddCrash(std::span<double> mix) noexcept;
    double Loudness() noexcept;  // a factor on the median level, as an amplitude
    void Click(double& sample) noexcept;
    void StartCrash() noexcept;

    RandomStream m_stream;
    int m_sampleRate;
    double m_level;
    double m_clickAmplitude;  // a median click, before the filter
    double m_crashAmplitude;  // a median crash's noise at its peak, before the filter
    std::int64_t m_untilClick;
    std::int64_t m_untilCrash;
    // A crash's envelope is the difference of a slow and a fast exponential: a rise of about a
    // millisecond, then the decay.
    double m_slow = 0.0;
    double m_fast = 0.0;
    double m_slowDecay = 0.0;
    double m_fastDecay = 0.0;
    double m_quiet = 0.0;  // where a crash has died away
};

}  // namespace band
