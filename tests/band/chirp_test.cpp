#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "band/receiver.h"
#include "band/wanted_path.h"
#include "band_signals.h"

namespace {

using namespace band_testing;

constexpr band::Signal Wanted{48000, 950.0, 0.5};
constexpr double KeyDown = 0.150;

// The phase of the pitch over 2 ms around a moment, against the pitch's own.
double PhaseAt(const std::vector<float>& samples, double seconds) {
    constexpr std::size_t Window = 96;
    const auto start = static_cast<std::size_t>(seconds * Wanted.SampleRate) - Window / 2;
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < Window; ++n) {
        const double weight =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(n) + 0.5) / Window);
        const double phase = 2.0 * std::numbers::pi * Wanted.PitchHz *
                             static_cast<double>(start + n) / Wanted.SampleRate;
        sum += weight * samples[start + n] * std::polar(1.0, -phase);
    }
    return std::arg(sum);
}

// The phase run up between two moments, followed a millisecond at a time.
double PhaseRunUp(const std::vector<float>& samples, double from, double to) {
    double total = 0.0;
    double last = PhaseAt(samples, from);
    for (double at = from + 0.001; at <= to + 1e-9; at += 0.001) {
        const double now = PhaseAt(samples, at);
        total += std::remainder(now - last, 2.0 * std::numbers::pi);
        last = now;
    }
    return total;
}

// Dashes with key-ups between them: at each key-down the pitch starts the chirp above itself
// and settles back with its time constant, so the phase it gains over the key-down is the
// chirp times that time constant, in turns (a little more, as the filter's delay of about a
// millisecond brings the run-up forward); once settled, the pitch is the pitch again.
TEST(ChirpTest, EachKeyDownStartsAboveThePitchAndSettles) {
    constexpr double Chirp = 100.0;
    band::Conditions conditions;
    conditions.BandwidthHz = 1000.0;
    conditions.ChirpHz = Chirp;
    const auto frames = static_cast<std::int64_t>(KeyDown * Wanted.SampleRate);
    std::vector<band::KeyedSpan> keying;
    for (int n = 0; n < 5; ++n) keying.insert(keying.end(), {{true, frames}, {false, frames}});
    std::vector<float> samples = Rendered(keying, Wanted);
    band::Receiver(conditions, Wanted, 1).Process(samples);

    constexpr double Settle = band::WantedPath::ChirpSettleSeconds;
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const double start = 2.0 * KeyDown * n;
        const double early =
            PhaseRunUp(samples, start + 0.002, start + 0.004) / (2.0 * std::numbers::pi * 0.002);
        EXPECT_GT(early, 0.55 * Chirp);
        EXPECT_LT(early, Chirp);
        const double gained = PhaseRunUp(samples, start + 0.002, start + 0.140);
        const double expected = 2.0 * std::numbers::pi * Chirp * Settle *
                                (std::exp(-0.002 / Settle) - std::exp(-0.140 / Settle));
        EXPECT_NEAR(gained, expected, 0.15 * expected);
        EXPECT_NEAR(PhaseRunUp(samples, start + 0.080, start + 0.140), 0.0, 0.02);
    }
}

}  // namespace
