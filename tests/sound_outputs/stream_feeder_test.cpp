#include "sound_outputs/stream_feeder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "audio/tone_queue.h"
#include "sound_outputs/device_fallback.h"

namespace {

using audio::DeviceFallback;
using audio::QueuedNote;
using audio::StreamFeeder;
using audio::ToneQueue;
using console::TimePoint;
using std::chrono::milliseconds;

constexpr int Rate = 48000;
constexpr std::size_t BufferFrames = 960;
constexpr std::size_t LeadInFrames = Rate * StreamFeeder::LeadIn.count() / 1'000'000;
const std::vector<QueuedNote> ADot = {{950, 2637}, {0, 2638}};

// A sound server's stream as the feeder sees it: it takes up to Room frames whenever asked,
// and a stream opened again has no room until the server answers (Ready).
class FakeStream final : public audio::PlaybackStream {
public:
    std::vector<float> Written;
    std::string Events;  // "resume", "pause" and "write" in the order they came
    bool Ready = true;
    bool ResumeFails = false;

    std::size_t Writable() override { return Ready ? BufferFrames : 0; }
    bool Write(std::span<const float> frames) override {
        Written.insert(Written.end(), frames.begin(), frames.end());
        Note("write");
        return true;
    }
    bool Pause() override {
        Ready = false;
        Note("pause");
        return true;
    }
    bool Resume() override {
        Note("resume");
        return !ResumeFails;
    }

private:
    void Note(const char* event) {
        if (Events.empty() || Events.substr(Events.size() - 5) != "write" ||
            std::string(event) != "write") {
            Events += Events.empty() ? event : std::string(" ") + event;
        }
    }
};

// The feeder on a virtual clock; the server asks for frames each time the test serves.
class StreamFeederTest : public ::testing::Test {
protected:
    ToneQueue queue{Rate};
    DeviceFallback fallback{queue};
    FakeStream stream;
    StreamFeeder feeder{queue, fallback, stream, BufferFrames};
    TimePoint now{};

    void Queue(const std::vector<QueuedNote>& notes) {
        for (const QueuedNote& note : notes) ASSERT_TRUE(queue.Push(note));
    }
    // The server asks until the queue has nothing left, a request every 5 ms.
    void PlayOut() {
        for (int request = 0; queue.HasWork() && request < 1000; ++request) {
            now += milliseconds(5);
            feeder.Serve(now, true);
        }
        ASSERT_FALSE(queue.HasWork());
    }
    // Two dots as written: each run behind a lead-in where one is due.
    static std::vector<float> TwoDots(bool secondLeadIn) {
        std::vector<QueuedNote> both = ADot;
        both.insert(both.end(), ADot.begin(), ADot.end());
        const std::vector<float> heard = Rendered(both);
        const auto half = static_cast<std::ptrdiff_t>(heard.size() / 2);
        std::vector<float> expected(LeadInFrames, 0.0f);
        expected.insert(expected.end(), heard.begin(), heard.begin() + half);
        if (secondLeadIn) expected.insert(expected.end(), LeadInFrames, 0.0f);
        expected.insert(expected.end(), heard.begin() + half, heard.end());
        return expected;
    }
    // The same notes rendered back to back by a queue of its own: what a listener must hear.
    static std::vector<float> Rendered(const std::vector<QueuedNote>& notes) {
        ToneQueue reference(Rate);
        std::int64_t frames = 0;
        for (const QueuedNote& note : notes) {
            EXPECT_TRUE(reference.Push(note));
            frames += note.Frames;
        }
        std::vector<float> samples(static_cast<std::size_t>(frames));
        EXPECT_EQ(reference.RenderAvailable(samples), samples.size());
        return samples;
    }
};

// The first note after a pause is the note as it would sound in the middle of a run, rise and
// all, behind the short silence that a note after a dry spell always gets; between the two
// runs nothing was written, and the stream was paused a second after the queue ran dry.
TEST_F(StreamFeederTest, ANoteAfterAPauseComesWholeBehindItsLeadIn) {
    Queue(ADot);
    PlayOut();
    const TimePoint dry = now;
    EXPECT_EQ(feeder.PauseDue(), dry + StreamFeeder::PauseAfter);
    for (; now < dry + StreamFeeder::PauseAfter; now += milliseconds(100)) {
        feeder.Serve(now, true);
    }
    EXPECT_FALSE(feeder.Paused());
    feeder.Serve(now, false);
    EXPECT_TRUE(feeder.Paused());
    EXPECT_EQ(stream.Events, "resume write pause");

    Queue(ADot);
    feeder.Serve(now, false);  // the doorbell: a note came
    EXPECT_EQ(stream.Events, "resume write pause resume") << "no room until the server answers";
    stream.Ready = true;
    PlayOut();
    EXPECT_EQ(stream.Events, "resume write pause resume write");
    const std::vector<float> expected = TwoDots(true);
    ASSERT_EQ(stream.Written.size(), expected.size());
    EXPECT_TRUE(stream.Written == expected);
}

struct LateNote {
    const char* Name;
    milliseconds Late;  // after the queue ran dry
    bool LeadIn;
};

class LateNoteTest : public StreamFeederTest, public testing::WithParamInterface<LateNote> {};

// A note queued while the server still plays what was written (the program a little late in a
// run) joins on without a break; one that comes after that has run out starts again behind its
// lead-in.
TEST_P(LateNoteTest, GetsALeadInOnlyOnceTheServerRanOut) {
    Queue(ADot);
    PlayOut();
    now += GetParam().Late;
    Queue(ADot);
    feeder.Serve(now, false);
    PlayOut();
    EXPECT_TRUE(stream.Written == TwoDots(GetParam().LeadIn));
}

INSTANTIATE_TEST_SUITE_P(Notes, LateNoteTest,
                         testing::Values(LateNote{"WhileStillPlaying", milliseconds(10), false},
                                         LateNote{"AfterItRanOut", milliseconds(30), true}),
                         [](const auto& test) { return std::string(test.param.Name); });

// A stream that cannot start again (the server went away while the program waited at a
// prompt) gives the queue to the clock-paced thread, so the program keeps its pace.
TEST_F(StreamFeederTest, AStreamThatFailsWhilePausedHandsTheQueueToTheClock) {
    Queue(ADot);
    PlayOut();
    now += StreamFeeder::PauseAfter;
    feeder.Serve(now, false);
    ASSERT_TRUE(feeder.Paused());
    stream.ResumeFails = true;
    Queue(ADot);
    feeder.Serve(now, false);
    EXPECT_TRUE(fallback.DeviceGone());
    EXPECT_EQ(fallback.Look(now), DeviceFallback::Turn::TakeOver);
    const std::size_t written = stream.Written.size();
    feeder.Serve(now, true);
    EXPECT_EQ(stream.Written.size(), written) << "the queue is not the stream's any more";
}

// A server that stopped answering in the middle of a note: the clock-paced thread plays the
// rest, and the stream, left open while nothing plays, is still closed a second after the
// queue ran dry. Once closed, the stream can start afresh for the next note: the queue can go
// back to it.
TEST_F(StreamFeederTest, AStalledStreamIsStillClosedWhenIdleAndThenTakesTheQueueBack) {
    Queue(ADot);
    feeder.Serve(now, true);  // the first write, then the server says no more
    DeviceFallback::Turn turn = DeviceFallback::Turn::None;
    for (int look = 0; look < 20 && turn != DeviceFallback::Turn::TakeOver; ++look) {
        turn = fallback.Look(now += DeviceFallback::LookEvery);
    }
    ASSERT_EQ(turn, DeviceFallback::Turn::TakeOver);
    queue.Advance(Rate, nullptr);  // the paced thread plays the rest
    ASSERT_FALSE(queue.HasWork());
    const std::size_t written = stream.Written.size();
    feeder.Serve(now, true);
    EXPECT_EQ(feeder.PauseDue(), now + StreamFeeder::PauseAfter);
    now += StreamFeeder::PauseAfter;
    feeder.Serve(now, false);
    EXPECT_TRUE(feeder.Paused());
    EXPECT_EQ(stream.Written.size(), written);
    EXPECT_EQ(fallback.Look(now += DeviceFallback::LookEvery), DeviceFallback::Turn::DeviceBack);
}

// StopSound at the end of the program, at a prompt: the flush is acted on (the program does
// not wait for it) without opening the stream again.
TEST_F(StreamFeederTest, AFlushWhilePausedIsActedOnWithoutResuming) {
    feeder.Serve(now, false);
    queue.Flush();
    ASSERT_TRUE(queue.FlushPending());
    feeder.Serve(now, false);
    EXPECT_FALSE(queue.FlushPending());
    EXPECT_EQ(stream.Events, "");
}

// A process stopped from outside (SIGSTOP) in the middle of a character: the server played out
// what it held, and after the continue the feeder wrote the rest of the tone, a second piece of
// it, and the rest of the character after it. Its first render long after the last is now an
// interruption: the tone is not taken up again and the rest of the character is silent; the
// next character sounds whole. A stream that has only just started may wait that long for its
// server to wake its device, and then the character plays on.
TEST_F(StreamFeederTest, ARenderLongAfterTheLastInASteadyStreamLeavesTheRestOfTheCharacterSilent) {
    struct Case {
        const char* Name;
        int RendersBefore;
        std::size_t Stretches;  // of sound in what was written
    };
    const Case cases[] = {{"a steady stream", 4, 2}, {"a stream that has only started", 1, 3}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each case on a feeder of its own, from the start.
        struct {
            ToneQueue Queue{Rate};
            DeviceFallback Fallback{Queue};
            FakeStream Stream;
            StreamFeeder Feeder{Queue, Fallback, Stream, BufferFrames};
        } fresh;
        for (const QueuedNote note : std::vector<QueuedNote>{
                 {950, 10549}, {0, 2637}, {950, 2637}, {0, 2637}, {0, 5000}, {950, 2637}}) {
            ASSERT_TRUE(fresh.Queue.Push(note));
        }
        TimePoint at{};
        for (int render = 0; render < test.RendersBefore; ++render) {
            fresh.Feeder.Serve(at += milliseconds(5), true);
        }
        const std::size_t beforeTheStop = fresh.Stream.Written.size();
        at += std::chrono::seconds(3);
        for (int request = 0; fresh.Queue.HasWork() && request < 1000; ++request) {
            fresh.Feeder.Serve(at += milliseconds(5), true);
        }
        // Where sound starts and stops in what was written, a tone's own zero crossings aside.
        std::vector<std::pair<std::size_t, std::size_t>> stretches;
        for (std::size_t n = 0; n < fresh.Stream.Written.size(); ++n) {
            if (fresh.Stream.Written[n] == 0.0f) continue;
            if (stretches.empty() || n > stretches.back().second + 20) {
                stretches.emplace_back(n, n);
            } else {
                stretches.back().second = n;
            }
        }
        ASSERT_EQ(stretches.size(), test.Stretches);
        if (test.Stretches == 2) {
            EXPECT_LE(stretches[0].second, beforeTheStop) << "the dash went on after the stop";
        }
        const std::size_t lastDot = LeadInFrames + 10549 + 2637 + 2637 + 2637 + 5000;
        EXPECT_EQ(stretches.back().first, lastDot + 1);
        EXPECT_EQ(stretches.back().second, lastDot + 2636);
    }
}

}  // namespace
