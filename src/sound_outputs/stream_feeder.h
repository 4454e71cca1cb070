#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "console/waiter.h"

namespace audio {

using console::TimePoint;

class DeviceFallback;
class ToneQueue;

// What the feeder needs of a sound server's playback stream. Called on the stream's own
// thread only, and none of them may block.
class PlaybackStream {
public:
    // Room in the server's buffer now, in frames.
    virtual std::size_t Writable() = 0;
    // Each false when the stream has failed.
    virtual bool Write(std::span<const float> frames) = 0;
    // Pausing lets the server go idle; after Resume the stream may take a moment before it has
    // room, and then plays what is written from its first frame.
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;

protected:
    ~PlaybackStream() = default;
};

// Feeds the tone queue to a stream that a sound server reads: whatever is queued is written as
// soon as it comes, so a key sounds at once instead of after a buffer of silence, and nothing
// is written while the queue is dry. A note that comes once what was written has played out
// comes behind LeadIn of silence, so that it starts whole however the server joins it on. After
// PauseAfter of dry queue the stream is paused, so a program waiting at a prompt costs neither it
// nor the server anything; the next note resumes it.
class StreamFeeder {
public:
    static constexpr auto PauseAfter = std::chrono::seconds(1);
    // The silence written ahead of a note that follows a dry spell. 1 ms was whole on a server
    // at the program's own rate, but a server that resamples (PulseAudio's 44.1 kHz) cut up to
    // 0.4 ms of the rise after it; 2 ms kept every rise whole there.
    static constexpr auto LeadIn = std::chrono::microseconds(2000);

    // The stream starts paused. bufferFrames is the most it is ever asked to take at once.
    StreamFeeder(ToneQueue& queue, DeviceFallback& fallback, PlaybackStream& stream,
                 std::size_t bufferFrames);
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    // The stream's thread: the server asked for frames (serverAsked), or a note or a flush
    // came, or the time PauseDue gave has come. Tells the fallback when the stream fails.
    void Serve(TimePoint now, bool serverAsked) noexcept;
    // When Serve should run if nothing else calls it first; empty when nothing is due.
    std::optional<TimePoint> PauseDue() const noexcept;
    bool Paused() const noexcept { return m_paused; }
    // The stream's thread: the stream went with its server; the next note opens a new one.
    void StreamLost() noexcept;

private:
    // Within BeginRender: resumes the stream for a note and writes what is queued; false when
    // the stream failed.
    bool Feed(TimePoint now) noexcept;

    ToneQueue& m_queue;
    DeviceFallback& m_fallback;
    PlaybackStream& m_stream;
    std::vector<float> m_buffer;
    const console::Clock::duration m_bufferTime;  // what the server holds when full
    bool m_paused = true;
    std::optional<TimePoint> m_dryFrom;
    const std::size_t m_leadInFrames;
    bool m_leadInDue = true;
    static constexpr int SteadyAfterRenders = 3;
    int m_rendersSinceResume = 0;
};

}  // namespace audio
