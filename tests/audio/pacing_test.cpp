#include "audio/pacing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>

#include "audio/tone_queue.h"

namespace {

// The stop and its wake landed between carryOn() and the read of the count of wakes: the wake
// was counted into what the sleep waited past, so the sleep never ended and the live output's
// Close hung in joining its watcher. carryOn() is the hook: it lets the stop land right there.
TEST(PacingTest, AStopThatLandsJustAfterTheCheckStillEndsTheSleep) {
    audio::ToneQueue queue(audio::OutputSampleRate);
    std::atomic<bool> stop{false};
    const auto carryOn = [&] {
        const bool goOn = !stop.load();
        if (goOn) {
            stop.store(true);
            queue.Wake();
        }
        return goOn;
    };
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread paced([&] {
        audio::PaceBuffers(
            queue, audio::SystemClock(), carryOn, [] {}, [](std::int64_t) {});
        ended.set_value();
    });
    // The hang is bounded here: a thread still asleep is woken once more so that it can be
    // joined.
    const bool endedByItself = end.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    while (end.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) queue.Wake();
    paced.join();
    EXPECT_TRUE(endedByItself) << "the pacing slept through its stop";
}

}  // namespace
