#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "audio/wake_word.h"
#include "console/waiter.h"

namespace audio {

using console::TimePoint;

class ToneQueue;

// The hand-over of the tone queue between a sound device and a thread paced by the system
// clock, so that the program keeps its pace whatever the device does. The watcher looks about
// every LookEvery while the queue has work. The queue goes to the paced thread once the device
// said its stream stopped, or took no frames for StallLimit over looks that all came on time
// while there was something to play (a process that was stopped, or a machine that was
// suspended, has not seen its device stall). A note that comes after a pause must be started
// sooner, within StartLimit: a device that starts one in a few milliseconds when it is there
// (a sound server that is stopped does not answer the stream opened for it), and the program
// waits on it for room. It goes back to the device once the device asks for frames again,
// unless its stream stopped and was not started again: the paced thread hands it back at the
// next silence, so no tone starts or ends in the middle.
class DeviceFallback {
public:
    static constexpr auto LookEvery = std::chrono::milliseconds(100);
    static constexpr auto StallLimit = std::chrono::milliseconds(1500);
    // Fifty times the longest start measured from a key to the server (4 ms), and still short
    // enough that F10 pressed meanwhile acts about as soon as with a device that plays.
    static constexpr auto StartLimit = std::chrono::milliseconds(200);

    // A render that ends after the queue was taken over wakes renderEnded, when given: the
    // watcher waits on it before it plays the queue itself.
    explicit DeviceFallback(const ToneQueue& queue, const WakeWord* renderEnded = nullptr)
        : m_queue(queue), m_renderEnded(renderEnded) {}
    DeviceFallback(const DeviceFallback&) = delete;
    DeviceFallback& operator=(const DeviceFallback&) = delete;

    // The device's thread: whether it may render the queue; when it may, EndRender once done.
    // A refused call that the device made because it wants frames is a sign of life, which
    // hands the queue back at the next look. Lock-free, so the callback never waits.
    bool BeginRender(bool deviceAsked = true) noexcept;
    void EndRender() noexcept;
    // The device's thread: it can take the queue at once (its stream closed, to start afresh).
    void DeviceReady() noexcept { m_askedWhileTakenOver.store(true); }
    // Any thread: the device reported an error or the end of its stream; and, when a new
    // stream took its place, that it plays again.
    void DeviceStopped() noexcept;
    void DeviceRestarted() noexcept;

    enum class Turn { None, TakeOver, DeviceBack };
    // The watcher: work came to a queue that had none; the device has StartLimit from now to
    // take its first frame.
    void WorkCame(TimePoint now) noexcept;
    // The watcher: what to do after this look.
    Turn Look(TimePoint now) noexcept;
    // The watcher, after TakeOver: how long the device should have been playing already, when
    // it never started the work that came; the paced thread plays that much at once, silently,
    // so that the queue is where the device would have brought it.
    console::Clock::duration Behind() const noexcept { return m_behind; }
    // The watcher, after DeviceBack, once the queue is at a silence.
    void HandBack(TimePoint now) noexcept;
    // The watcher, once taken over: true when no render begun before the hand-over is still
    // going, so the queue may be played; no render begins until it is handed back.
    bool Owned() const noexcept;
    bool TakenOver() const noexcept { return m_takenOver.load(); }
    // The device's stream stopped and no new one took its place.
    bool DeviceGone() const noexcept { return m_deviceStopped.load(); }

private:
    const ToneQueue& m_queue;
    const WakeWord* m_renderEnded;
    // Sequentially consistent on purpose: the callback marks itself rendering before it
    // reads the hand-over, and the watcher sets the hand-over before it reads the mark, so
    // at least one of them sees the other.
    std::atomic<bool> m_rendering{false};
    std::atomic<bool> m_takenOver{false};
    std::atomic<bool> m_deviceStopped{false};
    std::atomic<bool> m_askedWhileTakenOver{false};
    // Watcher only.
    std::optional<TimePoint> m_lastLook;
    TimePoint m_progressSeen{};
    std::int64_t m_framesSeen = 0;
    bool m_starting = false;  // since the work came, the device has taken no frame
    console::Clock::duration m_behind{};
};

}  // namespace audio
