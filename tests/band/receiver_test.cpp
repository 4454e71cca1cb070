#include "band/receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "band_signals.h"
#include "console/setup_error.h"

namespace {

using namespace band_testing;
using band::Conditions;
using band::Receiver;
using band::Schedule;
using band::Signal;

constexpr Signal Wanted{48000, 950.0, 0.5};
// Twelve words a minute: "CQ TEST DE" and a word gap.
const char* const Text = "-.-. --.- / - . ... - / -.. . /";

std::vector<float> Heard(const Conditions& conditions, const Signal& signal,
                         std::vector<float> samples, std::uint32_t seed = 7) {
    Receiver receiver(conditions, signal, seed);
    receiver.Process(samples);
    return samples;
}

Conditions Everything() {
    Conditions conditions;
    conditions.SnrDb = 0.0;
    conditions.Fade = band::Fading::Rayleigh(0.5);
    conditions.StaticLevel = 5.0;
    conditions.ChirpHz = 40.0;
    const Schedule keying = ScheduleOf(Text, 0.06, Wanted.SampleRate);
    conditions.Stations = {{150.0, -3.0, keying, true}, {-220.0, -8.0, keying, true}};
    return conditions;
}

TEST(ReceiverTest, NothingSetLeavesTheSignalAsItIsSampleForSample) {
    const std::vector<float> sent = Rendered(ScheduleOf(Text, 0.1, Wanted.SampleRate), Wanted);
    EXPECT_TRUE(Heard(Conditions{}, Wanted, sent) == sent);
}

// The same keyed text at each ratio and bandwidth, measured as a listener would from the
// file: the noise's power over the key-ups, the signal's as the key-downs' less the noise,
// each away from the keying edges and the filter's settling. The run is long enough that
// chance moves the figure by about a tenth of a decibel: the narrower the band and the more
// the noise, the longer, up to 40 minutes (where chance stays near 0.15 dB).
struct Calibration {
    double BandwidthHz;
    double SnrDb;
    friend void PrintTo(const Calibration& row, std::ostream* out) {
        *out << row.SnrDb << " dB in " << row.BandwidthHz << " Hz";
    }
};

class CalibrationTest : public testing::TestWithParam<Calibration> {};

TEST_P(CalibrationTest, MeasuredRatioIsTheOneSetWithinHalfADecibel) {
    const Calibration setting = GetParam();
    constexpr Signal Slow{8000, 950.0, 0.5};  // the lowest rate: a long run at the least cost
    constexpr double Unit = 0.15;
    const double noiseOverSignal = std::pow(10.0, -setting.SnrDb / 10.0);
    const double seconds = std::clamp(
        12000.0 * (1.0 + noiseOverSignal) * (1.0 + noiseOverSignal) / setting.BandwidthHz, 120.0,
        2400.0);
    const Schedule text = ScheduleOf(Text, Unit, Slow.SampleRate);
    const Schedule keying =
        Repeated(text, static_cast<int>(std::ceil(seconds * Slow.SampleRate /
                                                  static_cast<double>(LengthOf(text)))));
    Conditions conditions;
    conditions.BandwidthHz = setting.BandwidthHz;
    conditions.SnrDb = setting.SnrDb;
    const std::vector<float> heard = Heard(conditions, Slow, Rendered(keying, Slow));

    const auto margin =
        static_cast<std::int64_t>((0.005 + 6.0 / setting.BandwidthHz) * Slow.SampleRate);
    double power[2] = {0.0, 0.0};
    double count[2] = {0.0, 0.0};
    std::int64_t start = 0;
    for (const band::KeyedSpan& span : keying) {
        for (std::int64_t n = start + margin; n < start + span.Frames - margin; ++n) {
            const double sample = heard[static_cast<std::size_t>(n)];
            power[span.Down] += sample * sample;
            count[span.Down] += 1.0;
        }
        start += span.Frames;
    }
    const double noise = power[0] / count[0];
    const double signal = power[1] / count[1] - noise;
    const double measured = Decibels(signal / noise);
    RecordProperty("measured_db", std::to_string(measured));
    EXPECT_NEAR(measured, setting.SnrDb, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Settings, CalibrationTest,
                         testing::Values(Calibration{250, -10}, Calibration{250, 0},
                                         Calibration{250, 10}, Calibration{500, -10},
                                         Calibration{500, 0}, Calibration{500, 10},
                                         Calibration{2400, -10}, Calibration{2400, 0},
                                         Calibration{2400, 10}),
                         [](const testing::TestParamInfo<Calibration>& row) {
                             const double snr = row.param.SnrDb;
                             return std::to_string(static_cast<int>(row.param.BandwidthHz)) +
                                    "Hz_" + (snr < 0 ? "minus" : "plus") +
                                    std::to_string(static_cast<int>(std::abs(snr))) + "dB";
                         });

TEST(ReceiverTest, SilenceBetweenGroupsStillGivesTheNoise) {
    Conditions conditions;
    conditions.SnrDb = 0.0;
    Receiver receiver(conditions, Wanted, 3);
    std::vector<float> silence(static_cast<std::size_t>(Wanted.SampleRate) * 10, 0.0f);
    receiver.Process(silence);
    double power = 0.0;
    for (const float sample : silence) power += sample * sample;
    power /= static_cast<double>(silence.size());
    // At 0 dB the noise's power in the band is the key-down's, brought to the mix's level.
    const double expected = Wanted.KeyDownAmplitude * Wanted.KeyDownAmplitude / 2.0 *
                            receiver.SignalGain() * receiver.SignalGain();
    EXPECT_NEAR(Decibels(power / expected), 0.0, 0.3);
}

TEST(ReceiverTest, SameSeedGivesTheSameSamplesInBlocksOfAnySize) {
    const std::vector<float> sent = Rendered(ScheduleOf(Text, 0.06, Wanted.SampleRate), Wanted);
    const std::vector<float> whole = Heard(Everything(), Wanted, sent);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{7}, std::size_t{256}, std::size_t{4097}}) {
        SCOPED_TRACE(block);
        Receiver receiver(Everything(), Wanted, 7);
        std::vector<float> samples = sent;
        for (std::size_t start = 0; start < samples.size(); start += block) {
            receiver.Process(
                std::span<float>(samples).subspan(start, std::min(block, samples.size() - start)));
        }
        EXPECT_TRUE(samples == whole);
    }
    const std::vector<float> otherSeed = Heard(Everything(), Wanted, sent, 8);
    std::size_t differing = 0;
    for (std::size_t n = 0; n < sent.size(); ++n) differing += otherSeed[n] != whole[n];
    EXPECT_GT(differing, sent.size() * 9 / 10);
}

// At the lowest ratio in the widest band the noise is loudest; the mix's level keeps its
// peaks inside full scale, where a file would clip them.
TEST(ReceiverTest, LoudestNoiseStaysInsideFullScale) {
    Conditions conditions;
    conditions.SnrDb = band::SnrRange.Lowest;
    conditions.BandwidthHz = band::BandwidthRange.Highest;
    const std::vector<float> heard =
        Heard(conditions, Wanted, Rendered(ScheduleOf(Text, 0.06, Wanted.SampleRate), Wanted));
    const auto clipped = std::count_if(heard.begin(), heard.end(),
                                       [](float sample) { return std::abs(sample) >= 1.0f; });
    EXPECT_LT(static_cast<double>(clipped), 1e-5 * static_cast<double>(heard.size()));
}

TEST(ReceiverTest, RefusesWhatItCannotGive) {
    struct Case {
        const char* What;
        Conditions Given;
        Signal For;
    };
    const auto with = [](auto change) {
        Conditions conditions;
        change(conditions);
        return conditions;
    };
    const Case cases[] = {
        {"bandwidth too narrow", with([](Conditions& c) { c.BandwidthHz = 99.0; }), Wanted},
        {"bandwidth too wide", with([](Conditions& c) { c.BandwidthHz = 3001.0; }), Wanted},
        {"band past the rate", with([](Conditions& c) { c.BandwidthHz = 3000.0; }),
         Signal{6000, 2000.0, 0.5}},
        {"ratio too low", with([](Conditions& c) { c.SnrDb = -15.5; }), Wanted},
        {"ratio too high", with([](Conditions& c) { c.SnrDb = 30.5; }), Wanted},
        {"fading too slow", with([](Conditions& c) { c.Fade = band::Fading::Rayleigh(0.04); }),
         Wanted},
        {"fading too fast", with([](Conditions& c) { c.Fade = band::Fading::Rayleigh(2.1); }),
         Wanted},
        {"depth with two paths", with([](Conditions& c) {
             c.Fade = band::Fading{0.5, 10.0, 0.001};
         }),
         Wanted},
        {"static too strong", with([](Conditions& c) { c.StaticLevel = 11.0; }), Wanted},
        {"chirp too wide", with([](Conditions& c) { c.ChirpHz = 501.0; }), Wanted},
        {"station at no pitch", with([](Conditions& c) {
             c.Stations = {{-950.0, 0.0, {{true, 100}}}};
         }),
         Wanted},
        {"station's span negative", with([](Conditions& c) {
             c.Stations = {{100.0, 0.0, {{true, -1}}}};
         }),
         Wanted},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.What);
        EXPECT_THROW(Receiver(refused.Given, refused.For, 1), console::SetupError);
    }
}

}  // namespace

// Counts the allocations made while a flag is up, to show that processing makes none.
namespace {
thread_local bool g_counting = false;
thread_local int g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

TEST(ReceiverTest, ProcessingAllocatesNothing) {
    const std::vector<float> sent = Rendered(ScheduleOf(Text, 0.06, Wanted.SampleRate), Wanted);
    Conditions conditions = Everything();
    conditions.Fade = band::ProfileConditions(band::Profile::Poor).Fade;
    Receiver receiver(conditions, Wanted, 1);
    std::vector<float> samples = sent;
    g_counting = true;
    for (std::size_t start = 0; start < samples.size(); start += 1000) {
        receiver.Process(std::span<float>(samples).subspan(
            start, std::min<std::size_t>(1000, samples.size() - start)));
    }
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
}

}  // namespace
