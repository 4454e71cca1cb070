#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "audio/tone_queue.h"
#include "console/console.h"
#include "console/program_error.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;
using audio::QueuedNote;
using audio::ToneQueue;

constexpr int Rate = FakeTone::SampleRate;
constexpr double FramesPerTick = Rate / 18.2;
const std::int64_t OneThirtySecond = static_cast<std::int64_t>(FramesPerTick / 32.0);

std::int64_t FrameOfTick(double ticks) { return std::llround(ticks * Rate / 18.2); }

struct ToneRun : ProgramRun {
    void PlayOut() { EXPECT_THROW(console::AwaitKey(), ScriptExhausted); }
    std::int64_t Position() { return tone.Queue().FramesConsumed(); }
};

// Each note starts where the one before it ended.
void ExpectBackToBack(const std::vector<FakeTone::Heard>& notes) {
    for (std::size_t index = 1; index < notes.size(); ++index) {
        ASSERT_EQ(notes[index].Start, notes[index - 1].Start + notes[index - 1].Frames) << index;
    }
}

TEST(ToneServiceTest, NotesSoundInOrderBackToBack) {
    ToneRun run;
    console::PlayNote(950, ClockTick(1));
    console::PlayNote(0, ClockTick(1));
    console::PlayNote(950, ClockTick(4));
    console::PlayNote(37, ClockTick(0.5f));
    console::PlayNote(0, ClockTick(6));
    console::PlayNote(32767, ClockTick(2.5f));
    run.PlayOut();
    EXPECT_EQ(run.tone.Timeline(), "950x1 0x1 950x4 37x0.5 0x6 32767x2.5");
    ASSERT_EQ(run.tone.Notes().size(), 6u);
    EXPECT_EQ(run.tone.Notes().front().Start, 0);
    ExpectBackToBack(run.tone.Notes());
}

TEST(ToneServiceTest, BoundariesComeFromTheRunningSumOfTicks) {
    struct Case {
        const char* Name;
        std::vector<float> Durations;  // repeated in turn, alternating 950 Hz and silence
        int Count;
        std::int64_t LastEnd;  // 0: not given
    };
    const Case cases[] = {
        {"a minute of dots", {1.0f}, 1092, 60 * Rate},  // 1092 ticks are exactly one minute
        {"0.3 ticks", {0.3f}, 1000, 0},
        {"Morse-like mix", {1.0f, 1.0f, 4.0f, 1.0f, 18.2f, 6.0f, 2.7f}, 700, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ToneRun run;
        std::vector<std::int64_t> ends;
        double sum = 0.0;
        for (int index = 0; index < test.Count; ++index) {
            const float duration =
                test.Durations[static_cast<std::size_t>(index) % test.Durations.size()];
            console::PlayNote(index % 2 == 0 ? 950 : 0, ClockTick(duration));
            sum += duration;
            ends.push_back(FrameOfTick(sum));
        }
        run.PlayOut();
        const auto& notes = run.tone.Notes();
        ASSERT_EQ(notes.size(), ends.size());
        ExpectBackToBack(notes);
        for (std::size_t index = 0; index < notes.size(); ++index) {
            ASSERT_EQ(notes[index].Start + notes[index].Frames, ends[index]) << index;
        }
        if (test.LastEnd != 0) {
            EXPECT_EQ(ends.back(), test.LastEnd);
        }
    }
}

TEST(ToneServiceTest, BlocksUntilOneNoteWaitsAndThePlayingOneIsNearlyDone) {
    for (const float duration : {4.0f, 0.02f, 0.5f}) {
        SCOPED_TRACE(duration);
        ToneRun run;
        ToneQueue& queue = run.tone.Queue();
        std::vector<std::int64_t> returnedAt;
        for (int index = 0; index < 12; ++index) {
            console::PlayNote(950, ClockTick(duration));
            returnedAt.push_back(run.Position());
            const ToneQueue::Progress progress = queue.ReadProgress();
            const std::uint64_t earlier = queue.NotesPushed() - 1;
            EXPECT_LE(earlier - progress.NotesTaken, 1u) << index;  // at most one waits
            EXPECT_LE(progress.FramesLeft, OneThirtySecond) << index;
        }
        // The first two go in at once; each later one once the note two before it is in its
        // last 1/32 tick, never after it has ended.
        EXPECT_EQ(returnedAt[0], 0);
        EXPECT_EQ(returnedAt[1], 0);
        if (duration >= 0.5f) {
            for (std::size_t index = 2; index < returnedAt.size(); ++index) {
                const std::int64_t end = FrameOfTick(duration * static_cast<double>(index - 1));
                EXPECT_GE(returnedAt[index], end - OneThirtySecond) << index;
                EXPECT_LT(returnedAt[index], end) << index;
            }
        }
        run.PlayOut();
        ExpectBackToBack(run.tone.Notes());
        EXPECT_EQ(run.tone.Notes().size(), 12u);
    }
}

TEST(ToneServiceTest, KeysAreTakenInWhileANoteWaits) {
    ToneRun run;
    console::PlayNote(950, ClockTick(4));
    console::PlayNote(0, ClockTick(20));
    run.keys.PressAt(ClockTick(10), "x");
    run.keys.PressAt(ClockTick(12), key::F9);
    console::PlayNote(950, ClockTick(1));  // in as the first tone nearly ends
    console::PlayNote(0, ClockTick(1));    // waits out the silence
    EXPECT_GE(run.Position(), FrameOfTick(24) - OneThirtySecond);
    EXPECT_EQ(console::TakeFunctionKey(), console::FunctionKey::F9);
    EXPECT_EQ(console::PollKey(), "x");
}

TEST(ToneServiceTest, IllegalNotesAreAnIllegalFunctionCall) {
    struct Case {
        int Frequency;
        float Ticks;
        bool Legal;
    };
    const Case cases[] = {
        {950, -1.0f, false},    {950, -0.001f, false},
        {950, 65535.5f, false},  // rounds to 65536
        {950, 70000.0f, false}, {950, std::numeric_limits<float>::quiet_NaN(), false},
        {36, 1.0f, false},      {1, 1.0f, false},
        {-950, 1.0f, false},    {0, 1.0f, true},
        {37, 1.0f, true},       {32767, 1.0f, true},
        {950, 0.001f, true},    {950, 65535.4f, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.Frequency) + " Hz, " + std::to_string(test.Ticks) +
                     " ticks");
        ToneRun run;
        int error = 0;
        try {
            console::PlayNote(test.Frequency, ClockTick(test.Ticks));
        } catch (const console::ProgramError& failure) {
            error = failure.Number;
        }
        EXPECT_EQ(error, test.Legal ? 0 : console::IllegalFunctionCall);
        EXPECT_EQ(run.tone.Queue().NotesPushed(), test.Legal ? 1u : 0u);
    }
}

TEST(ToneServiceTest, StopSoundCutsThePlayingNoteAndDiscardsTheQueue) {
    for (const bool byZeroDuration : {false, true}) {
        SCOPED_TRACE(byZeroDuration ? "a duration of 0" : "StopSound");
        ToneRun run;
        console::PlayNote(950, ClockTick(4));
        console::PlayNote(0, ClockTick(4));
        run.keys.PressAt(ClockTick(1), "k");
        console::AwaitKey();  // one tick passes
        ASSERT_EQ(run.Position(), FrameOfTick(1));
        if (byZeroDuration) {
            console::PlayNote(950, ClockTick(0));
        } else {
            console::StopSound();
        }
        console::PlayNote(950, ClockTick(0.5f));
        console::PlayNote(0, ClockTick(0.5f));
        run.PlayOut();
        const auto& notes = run.tone.Notes();
        ASSERT_EQ(notes.size(), 3u) << run.tone.Timeline();
        EXPECT_TRUE(notes[0].Cut);
        // The tone ends with its short fall, not at its scheduled end.
        EXPECT_LE(notes[0].Frames, FrameOfTick(1) + run.tone.Queue().RampFrames());
        // The discarded silence is not heard, and what follows comes without a gap.
        ExpectBackToBack(notes);
        EXPECT_EQ(notes[1].Frequency, 950);
        EXPECT_EQ(notes[2].Frequency, 0);
    }
}

// The renderer itself: the samples a device plays.

double RaisedCosine(std::int64_t distance, std::int64_t ramp) {
    if (distance >= ramp) return 1.0;
    return 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(distance) /
                                 static_cast<double>(ramp)));
}

std::vector<float> Render(ToneQueue& queue, std::size_t frames, std::size_t buffer = 256) {
    std::vector<float> out(frames, 99.0f);
    for (std::size_t start = 0; start < frames; start += buffer) {
        queue.Render(std::span<float>(out).subspan(start, std::min(buffer, frames - start)));
    }
    return out;
}

TEST(ToneQueueTest, ToneIsASineWithARaisedCosineRampInsideIt) {
    ToneQueue queue(Rate);
    const std::int64_t ramp = queue.RampFrames();
    EXPECT_EQ(ramp, 240);  // 5 ms
    const std::int64_t length = 4 * 2637;
    ASSERT_TRUE(queue.Push({950, length}));
    ASSERT_TRUE(queue.Push({0, 1000}));
    const std::vector<float> out = Render(queue, static_cast<std::size_t>(length + 1500));
    const double step = 2.0 * std::numbers::pi * 950 / Rate;
    double worst = 0.0;
    for (std::int64_t n = 0; n < length; ++n) {
        const double envelope = RaisedCosine(std::min(n, length - n), ramp);
        const double expected =
            ToneQueue::Amplitude * envelope * std::sin(step * static_cast<double>(n));
        worst = std::max(worst, std::abs(out[static_cast<std::size_t>(n)] - expected));
    }
    EXPECT_LT(worst, 1e-4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NE(out[1], 0.0f);  // the tone starts on time, not after its ramp
    for (std::size_t n = static_cast<std::size_t>(length); n < out.size(); ++n) {
        ASSERT_EQ(out[n], 0.0f) << n;
    }
}

TEST(ToneQueueTest, NoStepAnywhereAndThePhaseRunsOnAcrossTones) {
    ToneQueue queue(Rate);
    const std::vector<QueuedNote> notes = {
        {950, 3001}, {950, 2003}, {0, 500}, {600, 1500}, {950, 100}, {0, 7}, {950, 4000},
    };
    std::int64_t total = 0;
    for (const QueuedNote& note : notes) {
        ASSERT_TRUE(queue.Push(note));
        total += note.Frames;
    }
    const std::vector<float> out = Render(queue, static_cast<std::size_t>(total + 300), 128);

    // The steepest a keyed sine may be: its own slope plus that of the shortest ramp (50
    // frames inside the 100-frame tone). A cut edge would jump by up to the amplitude.
    const double limit =
        ToneQueue::Amplitude * (2.0 * std::numbers::pi * 950 / Rate + std::numbers::pi / (2 * 50));
    double steepest = 0.0;
    for (std::size_t n = 1; n < out.size(); ++n) {
        steepest = std::max(steepest, std::abs(double{out[n]} - out[n - 1]));
    }
    EXPECT_LT(steepest, limit * 1.02);

    // The second 950 Hz tone goes on with the phase of the first.
    const double step = 2.0 * std::numbers::pi * 950 / Rate;
    for (std::int64_t n = 3001 + 240; n < 3001 + 2003 - 240; ++n) {
        ASSERT_NEAR(out[static_cast<std::size_t>(n)],
                    ToneQueue::Amplitude * std::sin(step * static_cast<double>(n)), 1e-4)
            << n;
    }
}

TEST(ToneQueueTest, FlushSilencesWithinOneBufferAndDropsTheQueue) {
    ToneQueue queue(Rate);
    ASSERT_TRUE(queue.Push({950, 48000}));
    ASSERT_TRUE(queue.Push({950, 48000}));
    ASSERT_TRUE(queue.Push({0, 48000}));
    std::vector<float> out = Render(queue, 1000, 1000);
    queue.Flush();
    const std::vector<float> after = Render(queue, 1000, 1000);
    EXPECT_LT(std::abs(after[0] - out.back()), 0.07);  // the fall, not a cut
    for (std::size_t n = static_cast<std::size_t>(queue.RampFrames()); n < after.size(); ++n) {
        ASSERT_EQ(after[n], 0.0f) << n;
    }
    const ToneQueue::Progress progress = queue.ReadProgress();
    EXPECT_EQ(progress.FramesLeft, 0);
    EXPECT_EQ(progress.NotesTaken, 3u);
    for (const float sample : Render(queue, 60000)) {
        ASSERT_EQ(sample, 0.0f);
    }

    // Notes queued after the flush play.
    ASSERT_TRUE(queue.Push({950, 1000}));
    out = Render(queue, 1000);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.4f);
}

// Where tones sound in rendered samples: the first and the last sample that is not silence of
// each stretch, as "start-end" in frames.
std::string SoundingStretches(const std::vector<float>& samples) {
    std::string stretches;
    for (std::size_t n = 0; n < samples.size();) {
        if (samples[n] == 0.0f) {
            ++n;
            continue;
        }
        const std::size_t start = n;
        std::size_t quiet = 0;  // a tone's own zero crossings are not its end
        for (; n < samples.size() && quiet < 20; ++n) quiet = samples[n] == 0.0f ? quiet + 1 : 0;
        stretches += (stretches.empty() ? "" : " ") + std::to_string(start) + "-" +
                     std::to_string(n - quiet - 1);
    }
    return stretches;
}

// A process stopped in the middle of a character (Ctrl-Z, or SIGSTOP from outside) split its
// tone in flight, and the rest of the character came after the stop: 42 tones came out as 53
// fragments, decoded as nonsense. Now an interruption ends the tone in flight (with its fall
// when the program saw the stop coming, where the sound stopped when it did not) and keeps the
// rest of that character silent, every length kept; the next character sounds whole.
TEST(ToneQueueTest, AnInterruptionSilencesTheRestOfTheCharacterAndKeepsThePace) {
    // R (.-.) then E (.), as the sender and a mode queue them: a tone, the gap after each
    // element, and the character gap (the ring holds eight notes, so E's own gap is left out).
    const std::vector<QueuedNote> notes = {{950, 2637}, {0, 2637}, {950, 10549}, {0, 2637},
                                           {950, 2637}, {0, 2637}, {0, 48000},   {950, 2637}};
    struct Case {
        const char* Name;
        std::int64_t At;  // frame of the interruption; -1 for none
        bool Seen;        // the program saw it coming (Interrupt), or the render came late
        const char* Heard;
        std::int64_t GoesOn = 30720;  // frame where the process goes on, when it was seen
    };
    // R's tones at 0, 5274 and 18460; E's at 71734. A block is 256 frames, so an interruption
    // lands at the block after the frame named.
    const Case cases[] = {
        {"no interruption", -1, false, "1-2636 5275-15822 18461-21096 71735-74370"},
        {"Ctrl-Z during the dash", 8000, true, "1-2636 5275-8431 71735-74370"},
        {"a stop from outside during the dash", 8000, false, "1-2636 5275-8191 71735-74370"},
        {"in the gap after the dash", 16500, true, "1-2636 5275-15822 71735-74370"},
        {"in the character gap", 25000, true, "1-2636 5275-15822 18461-21096 71735-74370"},
        // Between the request and the stop itself, a character may begin: it is not heard.
        {"just before the next character", 25000, true, "1-2636 5275-15822 18461-21096", 72000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ToneQueue queue(Rate);
        for (const QueuedNote& note : notes) ASSERT_TRUE(queue.Push(note));
        std::vector<float> out(80000);
        console::TimePoint now{};
        for (std::size_t start = 0; start < out.size(); start += 256) {
            if (test.At >= 0 && start > static_cast<std::size_t>(test.At) &&
                start <= static_cast<std::size_t>(test.At) + 256) {
                if (test.Seen) {
                    queue.Interrupt();
                } else {
                    now += std::chrono::seconds(3);  // the render after the stop comes late
                }
            }
            if (test.Seen && start > static_cast<std::size_t>(test.GoesOn) &&
                start <= static_cast<std::size_t>(test.GoesOn) + 256) {
                queue.EndInterruption();
            }
            queue.RenderingAt(now += std::chrono::microseconds(5333));
            queue.Render(std::span<float>(out).subspan(
                start, std::min<std::size_t>(256, out.size() - start)));
        }
        EXPECT_EQ(SoundingStretches(out), test.Heard);
        EXPECT_FALSE(queue.InterruptPending());
        EXPECT_EQ(queue.FramesConsumed(), 80000);
        EXPECT_FALSE(queue.HasWork()) << "the pace is the same: every length is kept";
    }
}

}  // namespace
