#include "audio/stream_feeder.h"

#include <algorithm>

#include "audio/device_fallback.h"
#include "audio/tone_queue.h"
#include "console/trace.h"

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
    // While the clock-paced thread has the queue, the server asking is only a sign of life.
    if (!m_fallback.BeginRender(serverAsked)) return;
    bool working = true;
    // A flush alone (StopSound at a prompt) is acted on here, without starting the stream.
    if (m_paused) m_queue.RenderAvailable({});
    if (m_paused && m_queue.HasWork()) {
        working = m_stream.Resume();
        m_paused = false;
        console::trace::AudioEvent("resume");
    }
    // A note that comes while the server still plays what was written joins on seamlessly;
    // once that has run out, the stream starts again and the note gets its lead-in.
    if (m_dryFrom && now - *m_dryFrom > m_bufferTime) m_leadInDue = true;
    if (working && !m_paused) {
        const std::size_t room = std::min(m_stream.Writable(), m_buffer.size());
        // After a dry spell the server starts the stream again where it can, rewriting what it
        // had mixed ahead; what lands just there is a short silence rather than the first
        // frames of the note's rise.
        const std::size_t leadIn = m_leadInDue ? std::min(room, m_leadInFrames) : 0;
        std::fill_n(m_buffer.begin(), leadIn, 0.0f);
        const std::size_t frames =
            leadIn + m_queue.RenderAvailable(std::span(m_buffer.data() + leadIn, room - leadIn));
        if (frames > leadIn) {
            working = m_stream.Write(std::span<const float>(m_buffer.data(), frames));
            m_leadInDue = false;
        }
    }
    if (m_queue.HasWork()) {
        m_dryFrom.reset();
    } else if (!m_dryFrom) {
        m_dryFrom = now;
    }
    if (working && !m_paused && m_dryFrom && now - *m_dryFrom >= PauseAfter) {
        working = m_stream.Pause();
        m_paused = true;
        m_dryFrom.reset();
        m_leadInDue = true;
        console::trace::AudioEvent("pause");
    }
    m_fallback.EndRender();
    if (!working) m_fallback.DeviceStopped();
}

std::optional<TimePoint> StreamFeeder::PauseDue() const noexcept {
    if (m_paused || !m_dryFrom) return std::nullopt;
    return *m_dryFrom + PauseAfter;
}

}  // namespace audio
