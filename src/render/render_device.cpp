#include "render/render_device.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "console/console.h"
#include "console/time_of_day.h"

namespace render {

namespace {

// The queue is rendered in steps this short, and the tone service counts a note as ending
// within one step of its end: so short that no note of any speed is shorter, so the service
// never has to wait in single samples for a note that counts as ending but is not yet gone.
constexpr std::int64_t StepFrames = 64;
// What is handed over at a time.
constexpr std::size_t BufferFrames = 16384;
constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;

}  // namespace

RenderDevice::RenderDevice(const console::SoundSettings& sound, Sink sink,
                           SignalCheck pendingSignal)
    : m_sound(sound),
      m_queue(sound.Rate),
      m_tones(m_queue, console::CurrentWaiter(), console::TickSeconds(sound)),
      m_sink(std::move(sink)),
      m_pendingSignal(std::move(pendingSignal)),
      m_buffer(BufferFrames) {
    if (sound.Volume != console::SoundSettings{}.Volume) m_queue.SetVolume(console::Level(sound));
}

// The time of the sound rendered so far.
console::TimePoint RenderDevice::Now() {
    const std::int64_t frames = Frames();
    const std::int64_t rate = SampleRate();
    const std::int64_t nanoseconds =
        frames / rate * NanosecondsPerSecond + frames % rate * NanosecondsPerSecond / rate;
    return console::TimePoint(std::chrono::nanoseconds(nanoseconds));
}

float RenderDevice::SecondsSinceMidnight() {
    return console::SecondsSinceMidnightAt(std::chrono::system_clock::now());
}

// Renders up to the first sample at or after the deadline: at least one, so every wait moves.
void RenderDevice::Wait(console::TimePoint deadline, console::WaitReason) {
    const std::int64_t nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    const std::int64_t rate = SampleRate();
    const std::int64_t whole = nanoseconds / NanosecondsPerSecond * rate;
    const std::int64_t part =
        (nanoseconds % NanosecondsPerSecond * rate + NanosecondsPerSecond - 1) /
        NanosecondsPerSecond;
    RenderFrames(std::max<std::int64_t>(whole + part - Frames(), 1));
}

// An input that is a pipe without data yet: the render has nothing else to do, so it waits for
// the data in real time, looking for a signal at least once a second.
void RenderDevice::WaitForData(int descriptor, console::TimePoint) {
    pollfd input{descriptor, POLLIN, 0};
    ::poll(&input, 1, 1000);
}

void RenderDevice::Finish() {
    RenderFrames(m_tones.FramesQueued() - Frames());
    HandOver();
}

void RenderDevice::RenderFrames(std::int64_t frames) {
    while (frames > 0) {
        const auto step = static_cast<std::size_t>(
            std::min({frames, StepFrames, static_cast<std::int64_t>(m_buffer.size() - m_filled)}));
        m_queue.Render(std::span<float>(m_buffer.data() + m_filled, step));
        m_filled += step;
        frames -= static_cast<std::int64_t>(step);
        if (m_filled == m_buffer.size()) HandOver();
    }
}

void RenderDevice::HandOver() {
    if (m_filled == 0) return;
    const std::size_t filled = m_filled;
    m_filled = 0;
    m_sink(std::span<const float>(m_buffer.data(), filled));
}

}  // namespace render
