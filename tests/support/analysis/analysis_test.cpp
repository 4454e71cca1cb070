/*
 * Checks the WAV analysis against signals whose answers are known beforehand. Two tests render
 * notes through the tone queue and compare the measured edges or the decoded Morse with the
 * schedule that made them. Another builds a tone with abrupt ends, to show that the click measures
 * do react to one. The last writes a small WAV file and reads it back.
 */
#include "analysis/wav_analysis.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/tone_queue.h"

namespace {

constexpr int Rate = 48000;
// A tick lasts 5/91 of a second, about 2637.36 frames, so tick boundaries seldom fall on whole
// samples.
constexpr double FramesPerTick = Rate * 5.0 / 91.0;

struct Note {
    int Frequency;
    double Ticks;
};

// Renders notes through the program's own tone renderer, with their lengths from the running
// tick sum, and rounds the samples to 16 bits as a WAV file would. Gives the boundaries too.
analysis::Recording Render(const std::vector<Note>& notes, std::vector<std::int64_t>& boundaries) {
    audio::ToneQueue queue(Rate);
    analysis::Recording recording{Rate, {}};
    double tickSum = 0.0;
    std::int64_t frameSum = 0;
    boundaries = {0};
    for (const Note& note : notes) {
        tickSum += note.Ticks;
        // Rounding the running sum, not each length, keeps every boundary within half a frame of
        // its exact place however many notes precede it. Ticks 2.3 and 3.3 give frames 6066 and
        // 8703, so the second note gets 2637 frames.
        const std::int64_t next = std::llround(tickSum * FramesPerTick);
        EXPECT_TRUE(queue.Push({note.Frequency, next - frameSum}));
        std::vector<float> buffer(static_cast<std::size_t>(next - frameSum));
        queue.Render(buffer);
        for (const float sample : buffer) {
            // The scales differ on purpose or not, but a peak of 0.5 still comes out as 16384 /
            // 32768, exactly 0.5.
            recording.Samples.push_back(std::round(sample * 32767.0) / 32768.0);
        }
        frameSum = next;
        boundaries.push_back(next);
    }
    return recording;
}

// Turns dots and dashes into notes of 1 and 4 ticks, each followed by a silence of 1 tick. Spaces
// and slashes only lengthen the latest silence, so a character gap is 1 + 2 = 3 ticks and " / "
// gives 1 + 2 + 4 + 2 = 9.
std::vector<Note> Keyed(const std::string& patterns) {
    std::vector<Note> notes{{0, 3.0}};
    for (const char c : patterns) {
        if (c == '.' || c == '-') {
            notes.push_back({950, c == '.' ? 1.0 : 4.0});
            notes.push_back({0, 1.0});
        } else if (c == ' ') {
            notes.back().Ticks += 2.0;
        } else if (c == '/') {
            notes.back().Ticks += 4.0;
        }
    }
    notes.push_back({0, 3.0});
    return notes;
}

TEST(WavAnalysis, FindsEveryKeyingEdgeOnTheTickSchedule) {
    // Fractional tick lengths put the boundaries at every position between two samples.
    const std::vector<Note> notes{{0, 2.3},   {950, 1.0}, {0, 1.7},   {950, 4.0}, {0, 0.55},
                                  {950, 0.5}, {0, 12.25}, {950, 3.1}, {0, 1.0}};
    std::vector<std::int64_t> boundaries;
    const auto tones = analysis::FindTones(Render(notes, boundaries));
    // The loop below indexes the boundaries by tone, so a wrong count has to stop the test here.
    ASSERT_EQ(tones.size(), 4u);
    const double ramp = 0.005 * Rate;
    for (std::size_t k = 0; k < tones.size(); ++k) {
        SCOPED_TRACE(k);
        // Notes alternate from a leading silence, so tone k is note 2k + 1: tone 0 runs from
        // boundaries[1] to boundaries[2].
        const auto start = static_cast<double>(boundaries[2 * k + 1]);
        const auto end = static_cast<double>(boundaries[2 * k + 2]);
        EXPECT_NEAR(tones[k].RiseStart, start, 0.05);
        EXPECT_NEAR(tones[k].RiseEnd, start + ramp, 0.05);
        EXPECT_NEAR(tones[k].FallStart, end - ramp, 0.05);
        EXPECT_NEAR(tones[k].FallEnd, end, 0.05);
        EXPECT_NEAR(tones[k].Frequency, 950.0, 0.01);
        EXPECT_NEAR(tones[k].Peak, 0.5, 0.001);
        EXPECT_LT(tones[k].Deviation, 0.001);
    }
}

TEST(WavAnalysis, DecodesMorseAndSeesNoClicksInARaisedCosineTone) {
    std::vector<std::int64_t> boundaries;
    const auto recording = Render(Keyed(".--. .- .-. .. ... / .--. .- .-. .. ..."), boundaries);
    const auto tones = analysis::FindTones(recording);
    EXPECT_EQ(analysis::DecodeMorse(tones), "PARIS PARIS");
    EXPECT_EQ(analysis::MorsePatterns(tones), ".--. .- .-. .. ... / .--. .- .-. .. ...");
    // A ratio of 1 is the steepest step of a steady sine at the tone's own peak; the extra
    // hundredth leaves room for rounding to 16 bits.
    EXPECT_LT(analysis::LargestStep(recording, tones), 1.01);
    EXPECT_LT(analysis::SpectrumLevelAway(recording, tones, 1000.0), -60.0);
}

TEST(WavAnalysis, AHardKeyedToneShowsItsStepAndSplatter) {
    analysis::Recording recording{Rate, std::vector<double>(1000, 0.0)};
    for (int n = 0; n < 4000; ++n) {
        // Starting 7 samples into the sine makes the first sample jump from silence to about 0.38,
        // roughly six times the 0.062 a clean sine moves per sample.
        recording.Samples.push_back(0.5 *
                                    std::sin(2.0 * 3.141592653589793 * 950.0 * (n + 7) / Rate));
    }
    recording.Samples.resize(recording.Samples.size() + 1000, 0.0);
    const auto tones = analysis::FindTones(recording);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_LT(tones[0].RiseEnd - tones[0].RiseStart, 2.0);
    EXPECT_GT(analysis::LargestStep(recording, tones), 1.5);
    EXPECT_GT(analysis::SpectrumLevelAway(recording, tones, 1000.0), -50.0);
}

TEST(WavAnalysis, ReadsAWavFileAndRefusesAMissingOne) {
    // mkstemp overwrites the X characters in place, so the name must be a writable array.
    char name[] = "/tmp/vekmc1-analysis-XXXXXX";
    const int descriptor = ::mkstemp(name);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    SF_INFO format{};
    format.samplerate = Rate;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = ::sf_open(name, SFM_WRITE, &format);
    ASSERT_NE(file, nullptr);
    const std::vector<short> samples{0, 16384, -16384, 1};
    ::sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    ::sf_close(file);

    const auto recording = analysis::ReadWav(name);
    ::unlink(name);
    EXPECT_EQ(recording.SampleRate, Rate);
    // Exact comparison works because division by 32768, a power of two, loses nothing in a double.
    EXPECT_EQ(recording.Samples, (std::vector<double>{0.0, 0.5, -0.5, 1.0 / 32768.0}));
    EXPECT_THROW(analysis::ReadWav(name), std::runtime_error);
}

}  // namespace
