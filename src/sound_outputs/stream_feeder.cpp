#include "sound_outputs/stream_feeder.h"

#include <algorithm>

#include "audio/tone_queue.h"
#include "console/trace.h"
#include "sound_outputs/device_fallback.h"

namespace audio {

using console::Clock;

StreamFeeder::StreamFeeder(ToneQueue& queue, DeviceFallback& fallback, PlaybackStream& stream,
                           std::size_t bufferFrames)
    : m_queue(queue),
      m_fallback(fallback),
      m_stream(stream),
      m_buffer(bufferFrames),
      m_bufferTime(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(bufferFrames) / queue.SampleRate()))),
      m_leadInFrames(static_cast<std::size_t>(queue.SampleRate()) * LeadIn.count() / 1'000'000) {}

void StreamFeeder::Serve(TimePoint now, bool serverAsked) noexcept {
    bool working = true;
    const bool mine = m_fallback.BeginRender(serverAsked);
    if (mine) {
        working = Feed(now);
        m_fallback.EndRender();
    } else {
        // The clock-paced thread has the queue: nothing is written, and the stream runs dry.
        m_leadInDue = true;
    }
    if (m_queue.HasWork()) {
        m_dryFrom.reset();
    } else if (!m_dryFrom) {
        m_dryFrom = now;
    }
    // Closed after a second of dry queue, whoever has the queue: a stream left open would
    // keep the server awake.
    if (working && !m_paused && m_dryFrom && now - *m_dryFrom >= PauseAfter) {
        working = m_stream.Pause();
        m_paused = true;
        m_dryFrom.reset();
        m_leadInDue = true;
        console::trace::AudioEvent("pause");
        // A closed stream starts afresh for the next note, so it can have the queue back.
        if (!mine && working) m_fallback.DeviceReady();
    }
    if (!working) m_fallback.DeviceStopped();
}

bool StreamFeeder::Feed(TimePoint now) noexcept {
    // A flush alone (StopSound at a prompt) is acted on here, without starting the stream.
    if (m_paused) m_queue.RenderAvailable({});
    if (m_paused && m_queue.HasWork()) {
        m_paused = false;
        m_rendersSinceResume = 0;
        console::trace::AudioEvent("resume");
        if (!m_stream.Resume()) return false;
    }
    if (m_paused) return true;
    // A note that comes while the server still plays what was written joins on seamlessly;
    // once that has run out, the stream starts again and the note gets its lead-in.
    if (m_dryFrom && now - *m_dryFrom > m_bufferTime) m_leadInDue = true;
    const std::size_t room = std::min(m_stream.Writable(), m_buffer.size());
    // After a dry spell the server starts the stream again where it can, rewriting what it
    // had mixed ahead; what lands just there is a short silence rather than the first frames
    // of the note's rise.
    const std::size_t leadIn = m_leadInDue ? std::min(room, m_leadInFrames) : 0;
    if (room > leadIn) {
        // A stream that has just started may wait on its server's device for its next request:
        // its first renders come as they come.
        m_queue.RenderingAt(now, m_rendersSinceResume < SteadyAfterRenders);
        ++m_rendersSinceResume;
    }
    std::fill_n(m_buffer.begin(), leadIn, 0.0f);
    const std::size_t frames =
        leadIn + m_queue.RenderAvailable(std::span(m_buffer.data() + leadIn, room - leadIn));
    if (frames == leadIn) return true;
    m_leadInDue = false;
    return m_stream.Write(std::span<const float>(m_buffer.data(), frames));
}

void StreamFeeder::StreamLost() noexcept {
    m_paused = true;
    m_leadInDue = true;
    m_dryFrom.reset();
    m_rendersSinceResume = 0;
}

std::optional<TimePoint> StreamFeeder::PauseDue() const noexcept {
    if (m_paused || !m_dryFrom) return std::nullopt;
    return *m_dryFrom + PauseAfter;
}

}  // namespace audio
