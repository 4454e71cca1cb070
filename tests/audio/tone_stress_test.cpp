#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/audio_output.h"
#include "audio/pacing.h"
#include "audio/tone.h"
#include "audio/tone_queue.h"
#include "support/sleeping_waiter.h"

namespace {

using console::ClockTick;
using testing_support::SleepingWaiter;

constexpr int Notes = 3000;
constexpr int StopEvery = 97;
constexpr int FirstFrequency = 37;  // note n sounds at FirstFrequency + n, so it can be told apart

// What the paced thread started, kept on that thread and read once it is joined.
class Recorder final : public audio::ToneQueue::Listener {
public:
    struct Started {
        int Number;
        std::int64_t Frames;
    };
    std::vector<Started> Notes;
    int Cuts = 0;

    void NoteStarted(std::int64_t, audio::QueuedNote note) override {
        Notes.push_back({note.Frequency - FirstFrequency, note.Frames});
    }
    void NoteCut(std::int64_t) override { ++Cuts; }
};

// The tone service on this thread against the paced output's loop on a thread of its own,
// both on the real clock: thousands of notes a fraction of a tick long, with stops between
// them. A stop drops what waits, so each stretch between two stops is heard as a prefix of
// itself: every note is heard at most once, in order and whole, and the last stretch in full.
TEST(ToneStressTest, NotesFromTheServiceStartOnThePacedThreadInOrderAndOnce) {
    audio::ToneQueue queue(audio::OutputSampleRate);
    SleepingWaiter waiter;
    audio::ToneService service(queue, waiter);
    Recorder recorder;
    std::atomic<bool> stop{false};
    std::thread paced([&] {
        queue.NoteBlockFrames(audio::PacedBufferFrames);
        audio::PaceBuffers(
            queue, audio::SystemClock(), [&] { return !stop.load(std::memory_order_acquire); },
            [&] { queue.Advance(audio::PacedBufferFrames, &recorder); }, [](std::int64_t) {});
    });
    while (queue.BlockFrames() == 0) std::this_thread::yield();

    std::vector<float> ticks(Notes);
    std::vector<int> stretchStarts{0};
    for (int note = 0; note < Notes; ++note) {
        // Before each stop a note longer than a block, so that the stop may find it playing.
        ticks[note] =
            note % StopEvery == StopEvery - 2 ? 0.5f : 0.005f * static_cast<float>(1 + note % 7);
        service.PlayNote(FirstFrequency + note, ClockTick(ticks[note]));
        if (note % StopEvery == StopEvery - 1) {
            service.StopSound();
            stretchStarts.push_back(note + 1);
        }
    }
    const auto giveUp = console::Clock::now() + std::chrono::seconds(30);
    bool playedOut = false;
    while (!playedOut && console::Clock::now() < giveUp) {
        const audio::ToneQueue::Progress progress = queue.ReadProgress();
        playedOut = progress.NotesTaken == queue.NotesPushed() && progress.FramesLeft == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    queue.Wake();
    paced.join();
    ASSERT_TRUE(playedOut) << "the paced thread stopped playing";

    const std::vector<Recorder::Started>& heard = recorder.Notes;
    const double framesPerTick = audio::OutputSampleRate * 5.0 / 91.0;
    for (std::size_t index = 0; index < heard.size(); ++index) {
        const Recorder::Started& note = heard[index];
        ASSERT_TRUE(note.Number >= 0 && note.Number < Notes) << "at heard note " << index;
        if (index > 0) {
            ASSERT_LT(heard[index - 1].Number, note.Number) << "at heard note " << index;
        }
        ASSERT_NEAR(static_cast<double>(note.Frames), ticks[note.Number] * framesPerTick, 1.0)
            << "note " << note.Number;
    }
    // Within each stretch the notes heard are its first ones, without a gap.
    std::size_t next = 0;
    for (std::size_t stretch = 0; stretch < stretchStarts.size(); ++stretch) {
        const int first = stretchStarts[stretch];
        const int end = stretch + 1 < stretchStarts.size() ? stretchStarts[stretch + 1] : Notes;
        int expected = first;
        for (; next < heard.size() && heard[next].Number < end; ++next, ++expected) {
            ASSERT_EQ(heard[next].Number, expected) << "a note lost in the stretch from " << first;
        }
        if (end == Notes) {
            EXPECT_EQ(expected, Notes) << "the last stretch was not heard in full";
        }
    }
    // A stop cuts at most the one note playing.
    EXPECT_LE(recorder.Cuts, static_cast<int>(stretchStarts.size()) - 1);
}

}  // namespace
