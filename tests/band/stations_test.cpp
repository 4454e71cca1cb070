#include "band/stations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "band/receiver.h"
#include "band_signals.h"

namespace {

using namespace band_testing;
using band::Conditions;
using band::Fist;
using band::Schedule;
using band::Station;

constexpr band::Signal Wanted{48000, 950.0, 0.5};
const char* const Call = "-.-. --.- / -.-. --.- / -.. . / ...- . --... -..- -.-- --.. /";

struct KeyDown {
    double Start;  // seconds
    double End;
};

std::vector<KeyDown> KeyDownsOf(const Schedule& schedule, int rate) {
    std::vector<KeyDown> keyDowns;
    std::int64_t at = 0;
    for (const band::KeyedSpan& span : schedule) {
        if (span.Down && span.Frames > 0) {
            keyDowns.push_back(
                {static_cast<double>(at) / rate, static_cast<double>(at + span.Frames) / rate});
        }
        at += span.Frames;
    }
    return keyDowns;
}

// Where the amplitude on one pitch crosses half its key-down height, up and down again, placed
// between the hops.
std::vector<KeyDown> KeyDownsHeard(const std::vector<double>& amplitudes, double threshold,
                                   double hopSeconds, double windowSeconds) {
    std::vector<KeyDown> keyDowns;
    bool down = amplitudes.front() >= threshold;
    for (std::size_t k = 1; k < amplitudes.size(); ++k) {
        if (down == (amplitudes[k] >= threshold)) continue;
        down = !down;
        const double part = (threshold - amplitudes[k - 1]) / (amplitudes[k] - amplitudes[k - 1]);
        const double crossing =
            (static_cast<double>(k - 1) + part) * hopSeconds + windowSeconds / 2.0;
        if (down) {
            keyDowns.push_back({crossing, 0.0});
        } else if (!keyDowns.empty()) {
            keyDowns.back().End = crossing;
        }
    }
    if (down) keyDowns.pop_back();  // cut off by the end of the run
    return keyDowns;
}

// Three stations around the wanted pitch, each at its own speed, level and fist; the second
// repeats its short schedule, the others fall silent at the end of theirs. Each, heard on its
// own pitch, keys down where its schedule says, 2.5 ms later and earlier for the rise and the
// fall that sit inside the key-down, and stays up where its schedule does.
TEST(StationsTest, EachStationHeardOnItsPitchIsKeyedAsItsScheduleSays) {
    const auto fisted = [](const char* code, double unit, Fist fist, std::uint64_t station) {
        Schedule schedule{{false, Wanted.SampleRate / 20}};  // each starts after a pause
        const Schedule sent = ScheduleOf(code, unit, Wanted.SampleRate);
        schedule.insert(schedule.end(), sent.begin(), sent.end());
        return band::WithTimingErrors(schedule, fist, 5, station);
    };
    Conditions conditions;
    conditions.BandwidthHz = 1000.0;
    conditions.Stations = {
        {-250.0, 0.0, fisted(Call, 0.048, {0.1, 0.0}, 1), false},
        {50.0, -6.0, fisted("-.-. --.- /", 0.0667, {0.05, 0.0}, 2), true},
        {300.0, 3.0, fisted(Call, 0.0375, {0.08, 0.15}, 3), false},
    };
    const double seconds =
        1.5 * static_cast<double>(LengthOf(conditions.Stations[0].Keying)) / Wanted.SampleRate;
    band::Receiver receiver(conditions, Wanted, 1);
    std::vector<float> samples(static_cast<std::size_t>(seconds * Wanted.SampleRate), 0.0f);
    receiver.Process(samples);

    constexpr double Hop = 0.001;
    constexpr double Window = 0.020;  // narrow enough to hear one station alone
    for (const Station& station : conditions.Stations) {
        SCOPED_TRACE(station.OffsetHz);
        const double pitch = Wanted.PitchHz + station.OffsetHz;
        const double height = Wanted.KeyDownAmplitude * std::pow(10.0, station.LevelDb / 20.0) *
                              receiver.SignalGain() * receiver.Filter()->GainAt(pitch);
        const std::vector<double> amplitudes =
            Listener{pitch, Wanted.SampleRate, static_cast<std::size_t>(Window * Wanted.SampleRate),
                     static_cast<std::size_t>(Hop * Wanted.SampleRate)}
                .Amplitudes(samples);
        const std::vector<KeyDown> heard = KeyDownsHeard(amplitudes, height / 2.0, Hop, Window);

        const Schedule sent = station.Repeat ? Repeated(station.Keying, 100) : station.Keying;
        std::vector<KeyDown> expected = KeyDownsOf(sent, Wanted.SampleRate);
        std::erase_if(expected,
                      [&](const KeyDown& keyDown) { return keyDown.End > seconds - Window; });
        ASSERT_EQ(heard.size(), expected.size());
        std::vector<double> delays;
        for (std::size_t n = 0; n < heard.size(); ++n) {
            delays.push_back(heard[n].Start - expected[n].Start - 0.0025);
        }
        std::nth_element(delays.begin(), delays.begin() + delays.size() / 2, delays.end());
        const double delay = delays[delays.size() / 2];
        EXPECT_LT(std::abs(delay), 0.002);  // the filter's own, no more
        for (std::size_t n = 0; n < heard.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_NEAR(heard[n].Start, expected[n].Start + 0.0025 + delay, 0.001);
            EXPECT_NEAR(heard[n].End, expected[n].End - 0.0025 + delay, 0.001);
        }
    }
}

TEST(StationsTest, TimingErrorsAreTheFistsAndRepeatable) {
    const Schedule clean = Repeated(ScheduleOf(Call, 0.05, Wanted.SampleRate), 40);
    const Fist fist{0.1, 0.0};
    const Schedule fisted = band::WithTimingErrors(clean, fist, 9, 1);
    ASSERT_EQ(fisted.size(), clean.size());
    EXPECT_TRUE(band::WithTimingErrors(clean, fist, 9, 1) == fisted);
    EXPECT_FALSE(band::WithTimingErrors(clean, fist, 9, 2) == fisted);
    EXPECT_FALSE(band::WithTimingErrors(clean, fist, 10, 1) == fisted);

    double squares = 0.0;
    for (std::size_t n = 0; n < clean.size(); ++n) {
        EXPECT_EQ(fisted[n].Down, clean[n].Down);
        EXPECT_GE(fisted[n].Frames, clean[n].Frames / 4);
        const double error = static_cast<double>(fisted[n].Frames - clean[n].Frames) /
                             static_cast<double>(clean[n].Frames);
        squares += error * error;
    }
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(clean.size())), fist.Jitter, 0.02);
    EXPECT_NEAR(static_cast<double>(LengthOf(fisted)) / static_cast<double>(LengthOf(clean)), 1.0,
                0.02);

    // A heavy fist with no jitter: each key-down longer by the weight, the key-up after it
    // shorter by as much, so the speed stays.
    const Schedule heavy = band::WithTimingErrors(clean, {0.0, 0.2}, 9, 1);
    for (std::size_t n = 0; n + 1 < clean.size(); ++n) {
        if (!clean[n].Down) continue;
        SCOPED_TRACE(n);
        const double extra = 0.2 * static_cast<double>(clean[n].Frames);
        EXPECT_NEAR(static_cast<double>(heavy[n].Frames),
                    static_cast<double>(clean[n].Frames) + extra, 1.0);
        EXPECT_NEAR(static_cast<double>(heavy[n + 1].Frames),
                    static_cast<double>(clean[n + 1].Frames) - extra, 1.0);
    }
}

TEST(StationsTest, PlacedOnePerShareOfTheSpreadAtLevelsOfTheirOwn) {
    struct Case {
        std::size_t Count;
        double Spread;
        double Pitch;
        double Lowest;  // the spread's lower end: under the pitch, but never under 100 Hz
    };
    for (const Case& row : {Case{2, 300, 950, 650}, Case{5, 300, 950, 650}, Case{3, 500, 200, 100},
                            Case{1, 0, 950, 950}}) {
        SCOPED_TRACE(testing::Message()
                     << row.Count << " within " << row.Spread << " of " << row.Pitch);
        const std::vector<band::Placement> placed =
            band::PlaceStations(row.Count, row.Spread, row.Pitch, 4);
        ASSERT_EQ(placed.size(), row.Count);
        const double share = 2.0 * row.Spread / static_cast<double>(row.Count);
        std::vector<bool> taken(row.Count, false);
        for (const band::Placement& place : placed) {
            const double pitch = row.Pitch + place.OffsetHz;
            EXPECT_GE(pitch, row.Lowest);
            EXPECT_LE(pitch, row.Lowest + 2.0 * row.Spread);
            if (share > 0.0) {
                const auto slot = static_cast<std::size_t>((pitch - row.Lowest) / share);
                EXPECT_FALSE(taken[std::min(slot, row.Count - 1)]);
                taken[std::min(slot, row.Count - 1)] = true;
            }
            EXPECT_GE(place.LevelDb, -12.0);
            EXPECT_LE(place.LevelDb, 3.0);
        }
        const std::vector<band::Placement> again =
            band::PlaceStations(row.Count, row.Spread, row.Pitch, 4);
        const std::vector<band::Placement> other =
            band::PlaceStations(row.Count, row.Spread, row.Pitch, 5);
        for (std::size_t n = 0; n < row.Count; ++n) {
            EXPECT_EQ(again[n].OffsetHz, placed[n].OffsetHz);
            EXPECT_NE(other[n].LevelDb, placed[n].LevelDb);
        }
    }
}

}  // namespace
