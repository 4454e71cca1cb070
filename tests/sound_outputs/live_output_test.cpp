#include "sound_outputs/live_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/tone_queue.h"
#include "fake_server.h"
#include "sound_outputs/device_fallback.h"
#include "virtual_sound_clock.h"

namespace {

using audio::DeviceFallback;
using audio::LiveDevice;
using audio::LiveLimits;
using audio::ToneQueue;
using std::chrono::milliseconds;

// The output's own threads against a device that the test holds back with latches; nothing
// here waits on the clock, so a limit of 0 ms has run out by the time it is looked at.
std::string NoteOnceSettled(const audio::AudioOutput& output) {
    std::string note;
    while ((note = output.Note()).empty()) std::this_thread::yield();
    return note;
}

// A device whose close takes as long as the test says.
struct FakeDevice final : LiveDevice {
    std::latch* MayClose = nullptr;
    std::latch* Closed = nullptr;
    ~FakeDevice() override {
        if (MayClose != nullptr) MayClose->wait();
        if (Closed != nullptr) Closed->count_down();
    }
};

// The sound server does not answer (it is stopped): the program runs silently with a note,
// and at its end it does not wait for the library.
TEST(LiveOutputTest, AnOpenThatDoesNotAnswerInTimeLeavesTheProgramSilentWithItsNote) {
    std::latch answer(1);
    std::latch returned(1);
    auto output = audio::OpenLiveOutput(
        [&](ToneQueue&, DeviceFallback&, std::string&) -> std::unique_ptr<LiveDevice> {
            answer.wait();
            returned.count_down();
            return nullptr;
        },
        LiveLimits{milliseconds(0), milliseconds(0)});
    output->Begin();
    EXPECT_EQ(NoteOnceSettled(*output).rfind("vekmc1: the sound device did not answer", 0), 0u);
    EXPECT_FALSE(output->Close());
    answer.count_down();
    returned.wait();
}

// A broken sound configuration, or no device at all: silence, and the reason in the note.
TEST(LiveOutputTest, NoDeviceIsSilenceWithTheReason) {
    auto output = audio::OpenLiveOutput(
        [](ToneQueue&, DeviceFallback&, std::string& whyNot) -> std::unique_ptr<LiveDevice> {
            whyNot = "PortAudio died of the ALSA configuration: Aborted";
            return nullptr;
        });
    output->Begin();
    EXPECT_EQ(NoteOnceSettled(*output),
              "vekmc1: there was no sound device (PortAudio died of the ALSA configuration: "
              "Aborted), so the program ran silently");
    EXPECT_TRUE(output->Close());
}

// A key pressed while the device still opens sounds once it is open, from its first sample:
// the device renders what waited in the queue. The device is closed once, in time.
TEST(LiveOutputTest, ANoteQueuedWhileTheDeviceOpensPlaysOnceItIsOpen) {
    std::latch queued(1);
    std::latch closed(1);
    std::array<float, 256> first{};
    bool rendered = false;
    auto output = audio::OpenLiveOutput(
        [&](ToneQueue& queue, DeviceFallback& fallback,
            std::string&) -> std::unique_ptr<LiveDevice> {
            queued.wait();
            if (fallback.BeginRender()) {  // as the device's first callback would
                queue.Render(first);
                fallback.EndRender();
                rendered = true;
            }
            auto device = std::make_unique<FakeDevice>();
            device->Closed = &closed;
            return device;
        },
        LiveLimits{std::chrono::minutes(1), std::chrono::minutes(1)});
    ASSERT_TRUE(output->Queue().Push({950, 2637}));  // before the first screen
    output->Begin();
    queued.count_down();
    EXPECT_TRUE(output->Close());
    closed.wait();
    ASSERT_TRUE(rendered);
    EXPECT_EQ(first[0], 0.0f);
    EXPECT_GT(first[255], 0.01f * ToneQueue::Amplitude) << "the rise has begun";
    EXPECT_TRUE(output->Close()) << "a second close changes nothing";
    EXPECT_EQ(output->Note(), "");
}

// A device whose close hangs in the library (a stopped server) is left to finish by itself:
// the program ends without it.
TEST(LiveOutputTest, ACloseThatHangsIsLeftBehind) {
    std::latch mayClose(1);
    std::latch closed(1);
    auto output = audio::OpenLiveOutput(
        [&](ToneQueue&, DeviceFallback&, std::string&) -> std::unique_ptr<LiveDevice> {
            auto device = std::make_unique<FakeDevice>();
            device->MayClose = &mayClose;
            device->Closed = &closed;
            return device;
        },
        LiveLimits{std::chrono::minutes(1), milliseconds(0)});
    output->Begin();
    EXPECT_FALSE(output->Close());
    mayClose.count_down();
    closed.wait();
}

// The live output on virtual time, its opener handing it the libpulse device with the server
// faked; the test moves time on a server's step at a time, the device served at each.
struct OnAFakeServer {
    testing_support::VirtualSoundClock Clock;
    testing_support::FakeDevice* Device = nullptr;
    bool Closed = false;
    std::unique_ptr<audio::AudioOutput> Output = audio::OpenLiveOutput(
        [this](ToneQueue& queue, DeviceFallback& fallback,
               std::string&) -> std::unique_ptr<LiveDevice> {
            auto opened = std::make_unique<testing_support::FakeDevice>(queue, fallback, Closed);
            Device = opened.get();
            return opened;
        },
        LiveLimits{milliseconds(1500), milliseconds(5000)}, Clock);

    // Begun, its device open and its threads waiting for a note.
    void Begin() {
        Output->Begin();
        ASSERT_TRUE(Clock.Idle(1));
    }
    void AdvanceTo(console::TimePoint when) {
        while (Clock.Now() < when) {
            Clock.AdvanceTo(std::min(when, Clock.Now() + testing_support::ServerStep));
            ASSERT_TRUE(Clock.Settled(1));
            Device->Step(Clock.Now());
            ASSERT_TRUE(Clock.Settled(1));
        }
    }
    void Push(audio::QueuedNote note) {
        ASSERT_TRUE(Output->Queue().Push(note));
        Device->Step(Clock.Now());  // the doorbell
        ASSERT_TRUE(Clock.Settled(1));
    }
    milliseconds Played() const {
        return milliseconds(Output->Queue().FramesConsumed() * 1000 / audio::OutputSampleRate);
    }
};

// The sound server stopped (SIGSTOP) while the program waited at its menu, and then a key: the
// stream opened for its note never got an answer, and the watcher waited its whole stall limit
// (1.5 s) before it played the queue. The program waited as long for room for the next note,
// and F10 with it; and the rest of the run was silent without a word. Now a device that does not
// start a note that comes after a pause is taken over after a fifth of a second, and the queue
// is brought to where it would be had the device played it from the note's start.
TEST(LiveOutputTest, ANoteWhileTheServerIsStoppedKeepsTheProgramsPaceFromItsStart) {
    OnAFakeServer live;
    live.Begin();
    live.Device->Server.Stalled = true;
    live.AdvanceTo(console::TimePoint(std::chrono::seconds(3)));
    const console::TimePoint key = live.Clock.Now();
    ASSERT_TRUE(live.Output->Queue().Push({950, audio::OutputSampleRate}));
    live.Push({0, 2638});
    live.AdvanceTo(key + milliseconds(300));
    EXPECT_LE(milliseconds(300) - live.Played(), DeviceFallback::LookEvery)
        << "the note waited for the stalled device";
    EXPECT_TRUE(live.Output->Close());
    EXPECT_EQ(live.Output->Note(),
              "vekmc1: the sound device stopped during the run, so the program went on silently");
}

// A sound server killed in the middle of a sentence and started again: the pace was kept and
// a note given at the end, but nothing sounded again until the program was started again. Now
// the device tries the server again every second; meanwhile the clock-paced player keeps the
// pace, and once the server answers the sound comes back at the next silence, without a note.
TEST(LiveOutputTest, AServerThatRestartsIsFoundAgainAndTheSoundComesBack) {
    OnAFakeServer live;
    live.Begin();
    const console::TimePoint start = live.Clock.Now();
    live.Push({950, 2 * audio::OutputSampleRate});
    live.Push({0, 2638});
    live.AdvanceTo(start + milliseconds(300));
    live.Device->KillServer(live.Clock.Now());
    live.AdvanceTo(start + milliseconds(1300));
    EXPECT_GE(live.Played(), milliseconds(1300) - DeviceFallback::LookEvery) << "the pace was lost";
    const console::TimePoint back = start + milliseconds(1500);
    live.AdvanceTo(back);
    live.Device->Server.Gone = false;
    live.AdvanceTo(back + audio::ServerLink::RetryEvery);
    EXPECT_TRUE(live.Device->Link.Up()) << "not found again within a second of its return";
    const std::vector<float>& heard = live.Device->Server.Heard;
    const std::size_t heardBefore = heard.size();
    live.Push({950, 2637});
    live.Push({0, 2638});
    live.AdvanceTo(live.Clock.Now() + milliseconds(300));
    const auto loud = [](float sample) { return sample != 0.0f; };
    EXPECT_TRUE(
        std::any_of(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore), heard.end(), loud))
        << "the dot after the server came back was not heard";
    EXPECT_TRUE(live.Output->Close());
    EXPECT_EQ(live.Output->Note(), "");
}

}  // namespace
