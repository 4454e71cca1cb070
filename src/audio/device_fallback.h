#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "console/waiter.h"

namespace audio {

using console::TimePoint;

class ToneQueue;

// The hand-over of the tone queue from a sound device's callback to a thread paced by the
// system clock, for a device that fails during the run: the program goes on, silently, at
// the same pace. The watcher looks about every LookEvery; the queue is its own once the
// device said it stopped, or took no frames for StallLimit over looks that all came on time
// (a machine that was suspended has not seen its device stall).
class DeviceFallback {
public:
    static constexpr auto LookEvery = std::chrono::milliseconds(100);
    static constexpr auto StallLimit = std::chrono::milliseconds(1500);

    explicit DeviceFallback(const ToneQueue& queue) : m_queue(queue) {}
    DeviceFallback(const DeviceFallback&) = delete;
    DeviceFallback& operator=(const DeviceFallback&) = delete;

    // Audio callback: whether it may render the queue; when it may, EndRender once done.
    // Lock-free, so the callback never waits.
    bool BeginRender() noexcept;
    void EndRender() noexcept;
    // Any thread: the device reported an error or the end of its stream.
    void DeviceStopped() noexcept;

    // The watcher: true from the look that hands the queue over.
    bool Look(TimePoint now) noexcept;
    // The watcher, once handed over: true when no render begun before the hand-over is still
    // going, so the queue may be played; no render begins after it.
    bool Owned() const noexcept;
    bool TakenOver() const noexcept { return m_takenOver.load(); }

private:
    const ToneQueue& m_queue;
    // Sequentially consistent on purpose: the callback marks itself rendering before it
    // reads the hand-over, and the watcher sets the hand-over before it reads the mark, so
    // at least one of them sees the other.
    std::atomic<bool> m_rendering{false};
    std::atomic<bool> m_takenOver{false};
    std::atomic<bool> m_deviceStopped{false};
    // Watcher only.
    std::optional<TimePoint> m_lastLook;
    TimePoint m_progressSeen{};
    std::int64_t m_framesSeen = 0;
};

}  // namespace audio
