#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "audio/device_fallback.h"
#include "audio/tone_queue.h"

namespace {

using audio::DeviceFallback;
using console::TimePoint;
using std::chrono::milliseconds;

// The watcher's looks on a virtual clock, with a device that plays (renders a buffer between
// looks) or has stopped taking frames.
class SoundDeviceTest : public ::testing::Test {
protected:
    audio::ToneQueue queue{48000};
    DeviceFallback fallback{queue};
    TimePoint now{};

    // One look, LookEvery (or the given gap) after the last; the device renders first if it plays.
    bool LookAfter(bool devicePlays, milliseconds gap = DeviceFallback::LookEvery) {
        if (devicePlays && fallback.BeginRender()) {
            std::array<float, 256> buffer{};
            queue.Render(buffer);
            fallback.EndRender();
        }
        now += gap;
        return fallback.Look(now);
    }

    // Looks at LookEvery until the queue is handed over; the number of looks, or -1.
    int LooksUntilHandedOver(bool devicePlays, int most) {
        for (int look = 1; look <= most; ++look) {
            if (LookAfter(devicePlays)) return look;
        }
        return -1;
    }
};

TEST_F(SoundDeviceTest, ADevicePlayingKeepsTheQueue) {
    EXPECT_EQ(LooksUntilHandedOver(true, 1000), -1);
    EXPECT_TRUE(fallback.BeginRender());
    fallback.EndRender();
    EXPECT_FALSE(fallback.TakenOver());
}

// Fifteen looks (1.5 s) without a frame taken: the queue goes to the clock-paced player, and
// from then on the device's callback is told to play silence.
TEST_F(SoundDeviceTest, ADeviceThatStopsTakingFramesLosesTheQueue) {
    EXPECT_EQ(LooksUntilHandedOver(true, 20), -1);
    EXPECT_EQ(LooksUntilHandedOver(false, 100), 15);
    EXPECT_TRUE(fallback.TakenOver());
    EXPECT_TRUE(fallback.Owned());
    EXPECT_FALSE(fallback.BeginRender());
    EXPECT_TRUE(fallback.Owned());
}

TEST_F(SoundDeviceTest, ADeviceThatReportsItsEndLosesTheQueueAtTheNextLook) {
    EXPECT_FALSE(LookAfter(true));
    fallback.DeviceStopped();
    EXPECT_TRUE(LookAfter(true));
    EXPECT_FALSE(fallback.BeginRender());
}

// A look long after the last (the machine was suspended) starts the count afresh: the
// device is given the whole limit again.
TEST_F(SoundDeviceTest, ALateLookIsNoStall) {
    EXPECT_EQ(LooksUntilHandedOver(false, 10), -1);
    EXPECT_FALSE(LookAfter(false, milliseconds(60'000)));
    EXPECT_EQ(LooksUntilHandedOver(false, 100), 15);
}

// A render that began before the hand-over still owns the queue until it ends; the paced
// player waits for it, and no render begins after.
TEST_F(SoundDeviceTest, ARenderUnderWayAtTheHandOverFinishesFirst) {
    ASSERT_TRUE(fallback.BeginRender());
    fallback.DeviceStopped();
    EXPECT_TRUE(LookAfter(false));
    EXPECT_FALSE(fallback.Owned());
    fallback.EndRender();
    EXPECT_TRUE(fallback.Owned());
    EXPECT_FALSE(fallback.BeginRender());
}

}  // namespace
