#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "band/receiver.h"
#include "band_signals.h"

namespace {

using namespace band_testing;
using band::Conditions;
using band::Fading;
using band::Profile;

constexpr band::Signal Wanted{8000, 950.0, 0.5};

// A long key-down through the band, heard every 10 ms on the pitch, its rise and fall left
// out; no noise.
struct Faded {
    std::vector<double> Amplitudes;
    double Unfaded;  // the amplitude a key-down has without the fading
};

Faded Fade(const Fading& fading, double seconds) {
    Conditions conditions;
    conditions.Fade = fading;
    band::Receiver receiver(conditions, Wanted, 11);
    std::vector<float> samples = Carrier(seconds, Wanted);
    receiver.Process(samples);
    std::vector<double> amplitudes =
        Listener{Wanted.PitchHz, Wanted.SampleRate, 80, 80}.Amplitudes(samples);
    constexpr std::ptrdiff_t Edge = 3;
    amplitudes.erase(amplitudes.end() - Edge, amplitudes.end());
    amplitudes.erase(amplitudes.begin(), amplitudes.begin() + Edge);
    return {amplitudes, Wanted.KeyDownAmplitude * receiver.SignalGain()};
}

double ShareOf(const std::vector<double>& values, auto holds) {
    return static_cast<double>(std::count_if(values.begin(), values.end(), holds)) /
           static_cast<double>(values.size());
}

struct RayleighCase {
    const char* Name;
    Fading Fade;
    double Seconds;  // some hundreds of fades
    friend void PrintTo(const RayleighCase& row, std::ostream* out) { *out << row.Name; }
};

class RayleighTest : public testing::TestWithParam<RayleighCase> {};

// The power of a Rayleigh-faded signal over its mean is exponential: P(p < x) = 1 - e^-x,
// with the mean the unfaded power. Its envelope crosses its rms level downwards
// 2 sqrt(pi) s / e times a second, s being the spectrum's rms width, half the rate. The
// two-path profiles fade alike on a single pitch, their paths being alike and apart.
TEST_P(RayleighTest, PowerFollowsTheExponentialLawAtTheRateSet) {
    const RayleighCase& row = GetParam();
    const Faded faded = Fade(row.Fade, row.Seconds);
    double mean = 0.0;
    for (const double amplitude : faded.Amplitudes) mean += amplitude * amplitude;
    mean /= static_cast<double>(faded.Amplitudes.size());
    EXPECT_NEAR(mean / (faded.Unfaded * faded.Unfaded), 1.0, 0.15);

    std::vector<double> power;
    for (const double amplitude : faded.Amplitudes) power.push_back(amplitude * amplitude / mean);
    struct Point {
        double Below;
        double Share;
        double Tolerance;
    };
    for (const Point point : {Point{0.01, 0.00995, 0.006}, Point{0.1, 0.0952, 0.03},
                              Point{1.0, 0.632, 0.05}, Point{3.0, 0.9502, 0.02}}) {
        SCOPED_TRACE(point.Below);
        EXPECT_NEAR(ShareOf(power, [&](double p) { return p < point.Below; }), point.Share,
                    point.Tolerance);
    }

    int crossings = 0;
    for (std::size_t n = 1; n < power.size(); ++n)
        crossings += power[n - 1] >= 1.0 && power[n] < 1.0;
    const double expected =
        2.0 * std::sqrt(std::numbers::pi) * (row.Fade.RateHz / 2.0) / std::numbers::e;
    EXPECT_NEAR(crossings / row.Seconds / expected, 1.0, 0.15);
}

INSTANTIATE_TEST_SUITE_P(
    Fadings, RayleighTest,
    testing::Values(RayleighCase{"Rayleigh2Hz", Fading::Rayleigh(2.0), 500},
                    RayleighCase{"Rayleigh0_5Hz", Fading::Rayleigh(0.5), 1200},
                    RayleighCase{"Moderate", *band::ProfileConditions(Profile::Moderate).Fade,
                                 1200},
                    RayleighCase{"Poor", *band::ProfileConditions(Profile::Poor).Fade, 600}),
    [](const testing::TestParamInfo<RayleighCase>& row) { return row.param.Name; });

struct DepthCase {
    const char* Name;
    double RateHz;
    double DepthDb;
    double Seconds;
    friend void PrintTo(const DepthCase& row, std::ostream* out) { *out << row.Name; }
};

class DepthTest : public testing::TestWithParam<DepthCase> {};

// The level stays between its own and the depth below it, reaches both, and spends as long
// in each decibel of the way.
TEST_P(DepthTest, LevelWandersEvenlyDownToTheDepthAndNoFurther) {
    const DepthCase& row = GetParam();
    const Faded faded = Fade(Fading::Limited(row.RateHz, row.DepthDb), row.Seconds);
    std::vector<double> levels;
    for (const double amplitude : faded.Amplitudes) {
        levels.push_back(20.0 * std::log10(amplitude / faded.Unfaded));
    }
    std::sort(levels.begin(), levels.end());
    const auto percentile = [&](double part) {
        return levels[static_cast<std::size_t>(part * static_cast<double>(levels.size() - 1))];
    };
    EXPECT_GE(levels.front(), -row.DepthDb - 0.3);
    EXPECT_LE(levels.back(), 0.3);
    EXPECT_LT(percentile(0.02), -0.9 * row.DepthDb);
    EXPECT_GT(percentile(0.98), -0.1 * row.DepthDb);
    EXPECT_NEAR(percentile(0.5), -row.DepthDb / 2.0, 0.1 * row.DepthDb);
    EXPECT_NEAR(percentile(0.25), -0.75 * row.DepthDb, 0.1 * row.DepthDb);
}

INSTANTIATE_TEST_SUITE_P(Depths, DepthTest,
                         testing::Values(DepthCase{"Slow10dB", 0.5, 10.0, 800},
                                         DepthCase{"Fast30dB", 2.0, 30.0, 300}),
                         [](const testing::TestParamInfo<DepthCase>& row) {
                             return row.param.Name;
                         });

}  // namespace
