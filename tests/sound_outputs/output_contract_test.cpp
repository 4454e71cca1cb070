#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"
#include "audio/audio_output.h"
#include "audio/paced_output.h"
#include "audio/pacing.h"
#include "audio/tone_queue.h"
#include "fake_server.h"
#include "sound_outputs/device_fallback.h"
#include "sound_outputs/live_output.h"
#include "sound_outputs/wav_output.h"
#include "support/temporary_folder.h"
#include "virtual_sound_clock.h"

namespace {

using audio::QueuedNote;
using audio::ToneQueue;
using console::TimePoint;
using std::chrono::milliseconds;

constexpr int Rate = audio::OutputSampleRate;
using testing_support::FakeDevice;
using testing_support::ServerBufferFrames;
using testing_support::ServerStep;

const QueuedNote Dot{950, 2637};
const QueuedNote Gap{0, 2638};

enum class Kind { Silent, Wav, Live };

// The notes rendered back to back by a queue of their own: what a listener must hear.
std::vector<float> Rendered(const std::vector<QueuedNote>& notes) {
    ToneQueue reference(Rate);
    std::int64_t frames = 0;
    for (const QueuedNote& note : notes) {
        EXPECT_TRUE(reference.Push(note));
        frames += note.Frames;
    }
    std::vector<float> samples(static_cast<std::size_t>(frames));
    reference.RenderAvailable(samples);
    return samples;
}

std::chrono::nanoseconds LengthOf(const std::vector<QueuedNote>& notes) {
    std::int64_t frames = 0;
    for (const QueuedNote& note : notes) frames += note.Frames;
    return std::chrono::nanoseconds(frames * 1'000'000'000 / Rate);
}

struct Sound {
    std::size_t First = 0;  // the first sample that is not silence
    std::vector<float> Samples;
};

// Where a tone is well under way: the edges of its rise differ by the rounding of a recording.
std::size_t OnsetIn(const std::vector<float>& heard) {
    return static_cast<std::size_t>(
        std::find_if(heard.begin(), heard.end(),
                     [](float sample) { return std::abs(sample) > 0.01f * ToneQueue::Amplitude; }) -
        heard.begin());
}

Sound SoundIn(const std::vector<float>& heard) {
    const auto loud = [](float sample) { return sample != 0.0f; };
    const auto first = std::find_if(heard.begin(), heard.end(), loud);
    const auto last = std::find_if(heard.rbegin(), heard.rend(), loud).base();
    if (first >= last) return {};
    return {static_cast<std::size_t>(first - heard.begin()), std::vector<float>(first, last)};
}

// What every output promises the program, whatever plays the queue: the same cases on the
// silent output, the WAV recording and the live output on a faked server, all on virtual time.
// A note after a pause starts at once and comes whole; a flush ends the tone with its fall
// within the output's own lead; a close while a tone plays ends in time and plays no more; and
// a consumer that stalls keeps the program's pace, without a burst to catch up, and the sound
// comes back after it.
class OutputContractTest : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        switch (GetParam()) {
        case Kind::Silent: m_output = audio::OpenSilentOutput("", m_clock); break;
        case Kind::Wav: m_output = audio::OpenWavOutput(m_wavPath, m_clock); break;
        case Kind::Live:
            m_output = audio::OpenLiveOutput(
                [this](ToneQueue& queue, audio::DeviceFallback& fallback,
                       std::string&) -> std::unique_ptr<audio::LiveDevice> {
                    auto device = std::make_unique<FakeDevice>(queue, fallback, m_deviceClosed);
                    m_device = device.get();
                    return device;
                },
                audio::LiveLimits{milliseconds(1500), milliseconds(5000)}, m_clock);
            break;
        }
        m_output->Begin();
        ASSERT_TRUE(m_clock.Idle(1)) << "the output's thread does not wait for a note";
    }

    void TearDown() override { m_output.reset(); }

    ToneQueue& Queue() { return m_output->Queue(); }
    TimePoint Now() const { return m_clock.Now(); }
    bool Paced() const { return GetParam() != Kind::Live; }
    // How far ahead of the clock the output renders: a paced block, or the server's buffer.
    std::chrono::nanoseconds Lead() const {
        return Paced() ? std::chrono::nanoseconds(audio::PacedBufferFrames * 1'000'000'000 / Rate)
                       : std::chrono::nanoseconds(ServerBufferFrames * 1'000'000'000 / Rate);
    }

    void Push(const std::vector<QueuedNote>& notes) {
        for (const QueuedNote& note : notes) ASSERT_TRUE(Queue().Push(note));
        Step();  // the doorbell
    }

    // Moves time on a server's step at a time, letting the output's threads settle each time.
    void AdvanceTo(TimePoint when) {
        while (Now() < when) {
            m_clock.AdvanceTo(std::min(when, Now() + ServerStep));
            ASSERT_TRUE(m_clock.Settled(1));
            Step();
        }
    }

    // Until the queue has nothing left, within the limit; gives when that was.
    TimePoint PlayOut(TimePoint limit) {
        while (Queue().HasWork() && Now() < limit) {
            AdvanceTo(Now() + ServerStep);
            if (HasFatalFailure()) return Now();
        }
        EXPECT_FALSE(Queue().HasWork()) << "still playing at the limit";
        return Now();
    }

    // The consumer takes nothing for a while: the paced thread is held up (time jumps past
    // it), the server stops answering (time goes on, its steps unanswered).
    void Stall(std::chrono::nanoseconds time) {
        if (Paced()) {
            m_clock.AdvanceBy(time);
            ASSERT_TRUE(m_clock.Settled(1));
            return;
        }
        m_device->Server.Stalled = true;
        AdvanceTo(Now() + time);
        m_device->Server.Stalled = false;
    }

    // What was heard, the output closed (and a WAV file finished); nothing for the silent one.
    std::vector<float> Heard() {
        EXPECT_TRUE(m_output->Close());
        switch (GetParam()) {
        case Kind::Silent: return {};
        case Kind::Wav: {
            m_output.reset();
            const std::vector<double> recorded = analysis::ReadWav(m_wavPath).Samples;
            return {recorded.begin(), recorded.end()};
        }
        case Kind::Live: return m_heardLive;
        }
        return {};
    }

    testing_support::VirtualSoundClock m_clock;
    std::unique_ptr<audio::AudioOutput> m_output;
    FakeDevice* m_device = nullptr;
    bool m_deviceClosed = false;
    std::vector<float> m_heardLive;

private:
    void Step() {
        if (m_device == nullptr) return;
        m_device->Step(Now());
        m_heardLive = m_device->Server.Heard;
        ASSERT_TRUE(m_clock.Settled(1));
    }

    const testing_support::TemporaryFolder m_folder{"vekmc1-contract-"};
    const std::string m_wavPath = (m_folder / "run.wav").string();
};

TEST_P(OutputContractTest, ANoteAfterAPauseStartsAtOnceAndComesWhole) {
    const long long sleeps = m_clock.Sleeps();
    AdvanceTo(TimePoint(std::chrono::seconds(10)));
    EXPECT_EQ(m_clock.Sleeps(), sleeps) << "a program waiting at a prompt costs no wake-ups";
    const TimePoint start = Now();
    Push({Dot, Gap});
    const auto played = PlayOut(start + std::chrono::seconds(1)) - start;
    EXPECT_GE(played, LengthOf({Dot, Gap}) - Lead() - ServerStep) << "faster than the clock";
    EXPECT_LE(played, LengthOf({Dot, Gap}) + Lead() + ServerStep) << "held back";
    const std::vector<float> heard = Heard();
    if (GetParam() == Kind::Silent) return;
    // Lined up where the rise is well under way, the dot is the dot as rendered, sample for
    // sample (to the recording's 16 bits).
    const std::vector<float> expected = Rendered({Dot, Gap});
    const std::size_t onset = OnsetIn(heard);
    ASSERT_GE(onset, OnsetIn(expected));
    const std::size_t from = onset - OnsetIn(expected);
    ASSERT_LE(from + expected.size(), heard.size());
    for (std::size_t sample = 0; sample < expected.size(); ++sample) {
        ASSERT_NEAR(heard[from + sample], expected[sample], 1.5 / 32767) << sample;
    }
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](float x) { return x != 0.0f; }),
              std::count_if(heard.begin() + static_cast<std::ptrdiff_t>(from),
                            heard.begin() + static_cast<std::ptrdiff_t>(from + expected.size()),
                            [](float x) { return x != 0.0f; }))
        << "sound outside the dot";
    if (GetParam() == Kind::Wav) {
        const Sound sound = SoundIn(heard);
        // The pause is in the recording as the silence it was, to the block.
        EXPECT_NEAR(static_cast<double>(sound.First), 10.0 * Rate,
                    static_cast<double>(audio::PacedBufferFrames));
    }
}

TEST_P(OutputContractTest, AFlushEndsTheToneWithItsFallWithinTheOutputsLead) {
    Push({QueuedNote{950, Rate}, Gap});
    AdvanceTo(Now() + milliseconds(200));
    const TimePoint flushed = Now();
    Queue().Flush();
    AdvanceTo(Now() + Lead() + ServerStep);
    EXPECT_FALSE(Queue().FlushPending());
    const auto ended = PlayOut(flushed + std::chrono::seconds(1)) - flushed;
    const auto fall = milliseconds(6);
    EXPECT_LE(ended, Lead() + ServerStep + fall);
    const std::vector<float> heard = Heard();
    if (GetParam() == Kind::Silent) return;
    const Sound sound = SoundIn(heard);
    ASSERT_FALSE(sound.Samples.empty());
    EXPECT_LT(std::abs(sound.Samples.back()), 0.01f * ToneQueue::Amplitude) << "cut dead";
    const double heardSeconds = static_cast<double>(sound.Samples.size()) / Rate;
    EXPECT_GE(heardSeconds, 0.2 - 0.01);
    EXPECT_LE(heardSeconds,
              0.2 + std::chrono::duration<double>(Lead() + ServerStep + fall).count());
}

TEST_P(OutputContractTest, ACloseWhileAToneSoundsEndsInTimeAndPlaysNoMore) {
    Push({QueuedNote{950, Rate}, Gap});
    AdvanceTo(Now() + milliseconds(200));
    const std::int64_t consumed = Queue().FramesConsumed();
    EXPECT_TRUE(m_output->Close());
    EXPECT_LE(Queue().FramesConsumed() - consumed, static_cast<std::int64_t>(ServerBufferFrames))
        << "played on after the close";
    const std::vector<float> heard = Heard();
    if (GetParam() == Kind::Live) {
        EXPECT_TRUE(m_deviceClosed);
    }
    if (GetParam() == Kind::Silent) return;
    const Sound sound = SoundIn(heard);
    const double heardSeconds = static_cast<double>(sound.Samples.size()) / Rate;
    EXPECT_LE(heardSeconds,
              0.2 + std::chrono::duration<double>(Lead() + ServerStep).count() + 0.006);
    // The recording is finished with the tone's fall; a device's stream just stops.
    if (GetParam() == Kind::Wav) {
        EXPECT_LT(std::abs(sound.Samples.back()), 0.01f * ToneQueue::Amplitude) << "cut dead";
    }
}

TEST_P(OutputContractTest, AStallKeepsThePaceWithoutABurstAndTheSoundComesBackAfterIt) {
    const QueuedNote threeSeconds{950, 3 * Rate};
    const TimePoint start = Now();
    Push({threeSeconds, Gap});
    AdvanceTo(start + milliseconds(500));
    const auto stall = std::chrono::seconds(2);
    Stall(stall);
    // What was left of the tone still takes its time after the stall, less what the watcher
    // waits before it takes a stalled device's place: the queue does not rush to catch up.
    const auto played = PlayOut(start + std::chrono::seconds(10)) - start;
    EXPECT_GE(played, LengthOf({threeSeconds, Gap}) + stall - audio::DeviceFallback::StallLimit -
                          Lead() - ServerStep)
        << "a burst";
    EXPECT_LE(played, LengthOf({threeSeconds, Gap}) + stall + 2 * audio::DeviceFallback::LookEvery);
    AdvanceTo(Now() + milliseconds(300));
    Push({Dot, Gap});
    PlayOut(Now() + std::chrono::seconds(1));
    const std::vector<float> heard = Heard();
    if (GetParam() == Kind::Silent) return;
    // The dot after the stall is the last sound, whole: its length and its strength. (The
    // sine's phase there depends on how much of the tone before it was rendered.)
    const Sound sound = SoundIn(heard);
    const Sound dot = SoundIn(Rendered({Dot, Gap}));
    const auto energy = [](std::span<const float> samples) {
        double sum = 0.0;
        for (const float sample : samples) sum += static_cast<double>(sample) * sample;
        return sum;
    };
    ASSERT_GT(sound.Samples.size(), dot.Samples.size());
    const std::span<const float> last(
        sound.Samples.end() - static_cast<std::ptrdiff_t>(dot.Samples.size()) - 2,
        sound.Samples.end());
    EXPECT_EQ(last.front(), 0.0f) << "the dot runs into what came before";
    EXPECT_NEAR(energy(last), energy(dot.Samples), 0.01 * energy(dot.Samples));
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputContractTest,
                         testing::Values(Kind::Silent, Kind::Wav, Kind::Live),
                         [](const auto& test) {
                             switch (test.param) {
                             case Kind::Silent: return std::string("Silent");
                             case Kind::Wav: return std::string("Wav");
                             case Kind::Live: return std::string("LiveOnAFakeServer");
                             }
                             return std::string();
                         });

}  // namespace
