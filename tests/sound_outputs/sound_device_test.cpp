#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "audio/tone_queue.h"
#include "audio/wake_word.h"
#include "sound_outputs/device_fallback.h"

namespace {

using audio::DeviceFallback;
using Turn = DeviceFallback::Turn;
using console::TimePoint;
using std::chrono::milliseconds;

// The watcher's looks on a virtual clock, with a device that plays (renders a buffer between
// looks), one that has stopped taking frames, and a queue that has notes waiting or is dry.
class SoundDeviceTest : public ::testing::Test {
protected:
    audio::ToneQueue queue{48000};
    DeviceFallback fallback{queue};
    TimePoint now{};

    // A long note, so the queue has work for every look below.
    void QueueANote() { ASSERT_TRUE(queue.Push({950, 48000 * 600})); }

    // One look, LookEvery (or the given gap) after the last; the device renders first if it
    // plays, or only asks to when the queue is not its own.
    Turn LookAfter(bool devicePlays, milliseconds gap = DeviceFallback::LookEvery) {
        if (devicePlays && fallback.BeginRender()) {
            std::array<float, 256> buffer{};
            queue.Render(buffer);
            fallback.EndRender();
        }
        now += gap;
        return fallback.Look(now);
    }

    // Looks at LookEvery until the turn comes; the number of looks, or -1.
    int LooksUntil(Turn turn, bool devicePlays, int most) {
        for (int look = 1; look <= most; ++look) {
            if (LookAfter(devicePlays) == turn) return look;
        }
        return -1;
    }
};

TEST_F(SoundDeviceTest, ADevicePlayingKeepsTheQueue) {
    QueueANote();
    EXPECT_EQ(LooksUntil(Turn::TakeOver, true, 1000), -1);
    EXPECT_TRUE(fallback.BeginRender());
    fallback.EndRender();
    EXPECT_FALSE(fallback.TakenOver());
}

// Fifteen looks (1.5 s) without a frame taken while a note waits: the queue goes to the
// clock-paced player, and from then on the device's callback is told to play silence.
TEST_F(SoundDeviceTest, ADeviceThatStopsTakingFramesWhileANoteWaitsLosesTheQueue) {
    QueueANote();
    EXPECT_EQ(LooksUntil(Turn::TakeOver, true, 20), -1);
    EXPECT_EQ(LooksUntil(Turn::TakeOver, false, 100), 15);
    EXPECT_TRUE(fallback.TakenOver());
    EXPECT_TRUE(fallback.Owned());
    EXPECT_FALSE(fallback.BeginRender());
    EXPECT_TRUE(fallback.Owned());
}

// A stream paused at a prompt takes no frames because there are none to take.
TEST_F(SoundDeviceTest, APausedDeviceWithNothingToPlayIsNoStall) {
    EXPECT_EQ(LooksUntil(Turn::TakeOver, false, 1000), -1);
}

TEST_F(SoundDeviceTest, ADeviceThatReportsItsEndLosesTheQueueAtTheNextLook) {
    EXPECT_EQ(LookAfter(true), Turn::None);
    fallback.DeviceStopped();
    EXPECT_EQ(LookAfter(true), Turn::TakeOver);
    EXPECT_FALSE(fallback.BeginRender());
    EXPECT_TRUE(fallback.DeviceGone());
}

// A look long after the last (the process was stopped, or the machine suspended) starts the
// count afresh: the device is given the whole limit again.
TEST_F(SoundDeviceTest, ALateLookIsNoStall) {
    QueueANote();
    EXPECT_EQ(LooksUntil(Turn::TakeOver, false, 10), -1);
    EXPECT_EQ(LookAfter(false, milliseconds(60'000)), Turn::None);
    EXPECT_EQ(LooksUntil(Turn::TakeOver, false, 100), 15);
}

// A server suspended for a few seconds and continued: the device stalls, the paced player
// takes over, and the device's next request for frames brings the queue back to it, with the
// whole limit again before another stall counts. A render that the device's own thread
// started for a note queued (not because the server asked) is no sign of life.
TEST_F(SoundDeviceTest, AStalledDeviceThatAsksAgainGetsTheQueueBack) {
    QueueANote();
    ASSERT_EQ(LookAfter(true), Turn::None);
    ASSERT_EQ(LooksUntil(Turn::TakeOver, false, 100), 15);
    EXPECT_EQ(LooksUntil(Turn::DeviceBack, false, 50), -1) << "no request, no hand-back";
    EXPECT_FALSE(fallback.BeginRender(false));
    EXPECT_EQ(LookAfter(false), Turn::None);
    EXPECT_EQ(LookAfter(true), Turn::DeviceBack);
    EXPECT_TRUE(fallback.TakenOver()) << "handed back only at a silence";
    fallback.HandBack(now);
    EXPECT_FALSE(fallback.TakenOver());
    EXPECT_TRUE(fallback.BeginRender());
    fallback.EndRender();
    EXPECT_EQ(LooksUntil(Turn::TakeOver, false, 100), 15);
}

// A device whose stream ended asks in vain until a new stream takes its place.
TEST_F(SoundDeviceTest, AStoppedDeviceGetsTheQueueBackOnlyOnceRestarted) {
    QueueANote();
    fallback.DeviceStopped();
    ASSERT_EQ(LookAfter(true), Turn::TakeOver);
    EXPECT_EQ(LooksUntil(Turn::DeviceBack, true, 50), -1);
    fallback.DeviceRestarted();
    EXPECT_EQ(LookAfter(true), Turn::DeviceBack);
    EXPECT_FALSE(fallback.DeviceGone());
}

// A render that began before the hand-over still owns the queue until it ends; the paced
// player waits for it, and no render begins after.
TEST_F(SoundDeviceTest, ARenderUnderWayAtTheHandOverFinishesFirst) {
    ASSERT_TRUE(fallback.BeginRender());
    fallback.DeviceStopped();
    EXPECT_EQ(LookAfter(false), Turn::TakeOver);
    EXPECT_FALSE(fallback.Owned());
    fallback.EndRender();
    EXPECT_TRUE(fallback.Owned());
    EXPECT_FALSE(fallback.BeginRender());
}

// The device marks itself rendering before it reads the hand-over, so a watcher that looks in
// between sees the mark and sleeps until a render's end wakes it. A refused render took its
// mark away without a wake: the watcher slept on, and nothing played the queue until the close.
TEST_F(SoundDeviceTest, ARefusedRenderWakesTheWatcherThatSawItsMark) {
    audio::WakeWord renderEnded;
    DeviceFallback watched(queue, &renderEnded);
    watched.DeviceStopped();
    ASSERT_EQ(watched.Look(now), Turn::TakeOver);
    const std::uint32_t seen = renderEnded.Count();
    EXPECT_FALSE(watched.BeginRender());
    EXPECT_TRUE(watched.Owned());
    EXPECT_NE(renderEnded.Count(), seen) << "a watcher that saw the mark sleeps on";
}

// A note after a pause: a device that plays starts it within milliseconds, so one that has
// taken nothing by StartLimit (two looks) loses the queue, and the paced player is told how far
// behind the clock the queue is. Once the device has taken a frame, the stall limit applies.
TEST_F(SoundDeviceTest, ANoteAfterAPauseThatTheDeviceDoesNotStartIsTakenOverAtTheStartLimit) {
    QueueANote();
    fallback.WorkCame(now);
    EXPECT_EQ(LooksUntil(Turn::TakeOver, false, 20), 2);
    EXPECT_EQ(fallback.Behind(), DeviceFallback::StartLimit);
}

TEST_F(SoundDeviceTest, ADeviceThatStartedTheNoteHasTheWholeStallLimit) {
    QueueANote();
    fallback.WorkCame(now);
    ASSERT_EQ(LookAfter(true), Turn::None);
    EXPECT_EQ(LooksUntil(Turn::TakeOver, false, 100), 15);
    EXPECT_EQ(fallback.Behind(), std::chrono::nanoseconds(0));
}

}  // namespace
