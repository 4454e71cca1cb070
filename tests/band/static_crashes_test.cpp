#include "band/static_crashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "band/receiver.h"

namespace {

constexpr band::Signal Wanted{8000, 950.0, 0.5};

struct Heard {
    double EventsPerSecond;
    double MedianPeakDb;  // against the wanted signal's key-down, as heard
};

// A minute of static alone, heard in 5 ms blocks: an event is a run of blocks whose peak
// stands above 20 dB under the quietest median level, ended by 20 ms below it.
Heard Listen(double level) {
    band::Conditions conditions;
    conditions.StaticLevel = level;
    band::Receiver receiver(conditions, Wanted, 2);
    constexpr double Seconds = 60.0;
    std::vector<float> samples(static_cast<std::size_t>(Seconds * Wanted.SampleRate), 0.0f);
    receiver.Process(samples);

    const double reference = Wanted.KeyDownAmplitude * receiver.SignalGain();
    const double threshold =
        reference * std::pow(10.0, (band::StaticCrashes::MedianLevelDb(1.0) - 20.0) / 20.0);
    constexpr std::size_t Block = 40;
    constexpr int QuietBlocks = 4;
    std::vector<double> peaks;
    int quiet = QuietBlocks;
    for (std::size_t start = 0; start + Block <= samples.size(); start += Block) {
        double peak = 0.0;
        for (std::size_t n = start; n < start + Block; ++n) {
            peak = std::max(peak, static_cast<double>(std::abs(samples[n])));
        }
        if (peak < threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= QuietBlocks) peaks.push_back(0.0);
        peaks.back() = std::max(peaks.back(), peak);
        quiet = 0;
    }
    if (peaks.empty()) return {0.0, -100.0};
    std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
    return {static_cast<double>(peaks.size()) / Seconds,
            20.0 * std::log10(peaks[peaks.size() / 2] / reference)};
}

TEST(StaticCrashesTest, MoreAndLouderCrashesAsTheLevelGrows) {
    const Heard lowest = Listen(1.0);
    const Heard middle = Listen(4.0);
    const Heard highest = Listen(10.0);
    constexpr double PerLevel = band::StaticCrashes::ClicksPerSecondPerLevel +
                                band::StaticCrashes::CrashesPerSecondPerLevel;
    EXPECT_NEAR(lowest.EventsPerSecond / PerLevel, 1.0, 0.35);
    EXPECT_NEAR(lowest.MedianPeakDb, band::StaticCrashes::MedianLevelDb(1.0), 3.0);
    EXPECT_GT(middle.EventsPerSecond, 2.5 * lowest.EventsPerSecond);
    EXPECT_GT(highest.EventsPerSecond, 1.5 * middle.EventsPerSecond);  // some run together
    EXPECT_NEAR(middle.MedianPeakDb - lowest.MedianPeakDb, 6.0, 2.0);
    EXPECT_NEAR(highest.MedianPeakDb - middle.MedianPeakDb, 12.0, 2.0);
}

}  // namespace
