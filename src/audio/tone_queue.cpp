#include "audio/tone_queue.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "console/trace.h"

namespace audio {

namespace {
constexpr int RenormaliseEvery = 1024;
}

ToneQueue::ToneQueue(int sampleRate)
    : m_sampleRate(sampleRate),
      m_rampFrames(static_cast<int>(std::lround(RampSeconds * sampleRate))),
      m_ramp(static_cast<std::size_t>(m_rampFrames) + 1) {
    for (int n = 0; n <= m_rampFrames; ++n) {
        m_ramp[static_cast<std::size_t>(n)] =
            static_cast<float>(0.5 * (1.0 - std::cos(std::numbers::pi * n / m_rampFrames)));
    }
}

std::uint64_t ToneQueue::Pack(std::uint64_t notes, std::int64_t framesLeft) {
    return (notes << FrameBits) | static_cast<std::uint64_t>(framesLeft);
}

ToneQueue::Progress ToneQueue::Unpack(std::uint64_t packed) {
    return {packed >> FrameBits,
            static_cast<std::int64_t>(packed & ((std::uint64_t{1} << FrameBits) - 1))};
}

bool ToneQueue::Push(QueuedNote note) {
    const std::uint64_t written = m_written.load(std::memory_order_relaxed);
    if (written - m_read.load(std::memory_order_acquire) >= Capacity) return false;
    note.Frames = std::clamp<std::int64_t>(note.Frames, 0, (std::int64_t{1} << FrameBits) - 1);
    m_ring[written % Capacity] = note;
    m_written.store(written + 1, std::memory_order_release);
    Wake();
    return true;
}

void ToneQueue::Flush() {
    m_flushTo.store(m_written.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_flushRequests.fetch_add(1, std::memory_order_release);
    Wake();
}

void ToneQueue::Interrupt() noexcept {
    m_interrupted.store(true, std::memory_order_release);
    m_interruptRequests.fetch_add(1, std::memory_order_release);
    Wake();
}

void ToneQueue::Wake() noexcept {
    m_wakeUps.Wake();
    if (const int doorbell = m_doorbell.load(std::memory_order_acquire); doorbell >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(doorbell, &one, sizeof one);
    }
}

bool ToneQueue::HasWork() const noexcept {
    const Progress progress = ReadProgress();
    return progress.FramesLeft > 0 || progress.NotesTaken != NotesPushed() || FlushPending();
}

bool ToneQueue::Drained() const noexcept {
    return m_framesLeft == 0 &&
           m_read.load(std::memory_order_relaxed) == m_written.load(std::memory_order_acquire) &&
           m_flushRequests.load(std::memory_order_acquire) == m_flushesSeen &&
           m_interruptRequests.load(std::memory_order_acquire) == m_interruptsSeen;
}

void ToneQueue::RenderingAt(console::TimePoint now, bool starting) noexcept {
    if (!starting && m_lastRender && now - *m_lastRender > InterruptionLimit) {
        SilenceRestOfCharacter(0);
    }
    m_lastRender = now;
}

void ToneQueue::NoteBlockFrames(std::int64_t frames) noexcept {
    if (frames > m_blockFrames.load(std::memory_order_relaxed)) {
        m_blockFrames.store(frames, std::memory_order_relaxed);
    }
}

void ToneQueue::Render(std::span<float> out) noexcept {
    NoteBlockFrames(static_cast<std::int64_t>(out.size()));
    Consume(static_cast<std::int64_t>(out.size()), out.data(), nullptr, true);
}

std::size_t ToneQueue::RenderAvailable(std::span<float> out) noexcept {
    const std::int64_t frames =
        Consume(static_cast<std::int64_t>(out.size()), out.data(), nullptr, false);
    NoteBlockFrames(frames);
    return static_cast<std::size_t>(frames);
}

void ToneQueue::Advance(std::int64_t frames, Listener* listener) noexcept {
    Consume(frames, nullptr, listener, true);
}

std::int64_t ToneQueue::Consume(std::int64_t frames, float* out, Listener* listener,
                                bool padWithSilence) noexcept {
    AcknowledgeFlush(listener);
    AcknowledgeInterrupt();
    const std::int64_t firstFrame = m_framesConsumed.load(std::memory_order_relaxed);
    for (std::int64_t index = 0; index < frames;) {
        if (m_framesLeft == 0) {
            if (!StartNextNote()) {
                if (!padWithSilence) {
                    frames = index;
                } else if (out != nullptr) {
                    std::fill(out + index, out + frames, 0.0f);
                }
                break;
            }
            if (listener != nullptr) listener->NoteStarted(firstFrame + index, m_current);
            console::trace::NoteStarted(m_characterSilenced ? 0 : m_current.Frequency,
                                        m_current.Frames);
            continue;
        }
        const std::int64_t run = std::min(m_framesLeft, frames - index);
        if (out != nullptr) {
            for (std::int64_t n = 0; n < run; ++n) out[index + n] = NextSample();
        } else {
            m_position += run;
        }
        m_framesLeft -= run;
        index += run;
    }
    m_framesConsumed.store(firstFrame + frames, std::memory_order_release);
    m_progress.store(Pack(m_read.load(std::memory_order_relaxed), m_framesLeft),
                     std::memory_order_release);
    m_flushesDone.store(m_flushesSeen, std::memory_order_release);
    if (m_interruptsDone.load(std::memory_order_relaxed) != m_interruptsSeen) {
        m_interruptsDone.store(m_interruptsSeen, std::memory_order_release);
        m_wakeUps.Wake();  // the program thread waits for it before the process stops
    }
    return frames;
}

void ToneQueue::AcknowledgeInterrupt() noexcept {
    const std::uint32_t requests = m_interruptRequests.load(std::memory_order_acquire);
    if (requests == m_interruptsSeen) return;
    m_interruptsSeen = requests;
    SilenceRestOfCharacter(m_currentRamp);
}

void ToneQueue::SilenceRestOfCharacter(std::int64_t fall) noexcept {
    if (!m_characterSounding) return;
    m_characterSilenced = true;
    if (m_framesLeft == 0 || m_current.Frequency == 0) return;
    m_soundEnds = std::min(m_soundEnds, m_position + std::min(m_framesLeft, fall));
}

void ToneQueue::AcknowledgeFlush(Listener* listener) noexcept {
    const std::uint32_t requests = m_flushRequests.load(std::memory_order_acquire);
    if (requests == m_flushesSeen) return;
    m_flushesSeen = requests;
    const std::uint64_t flushTo = m_flushTo.load(std::memory_order_relaxed);
    if (m_read.load(std::memory_order_relaxed) < flushTo) {
        m_read.store(flushTo, std::memory_order_release);
    }
    EndCharacter();
    if (m_framesLeft == 0) return;
    // A tone is not cut dead, which would click: it ends with its fall, at most one ramp long.
    const std::int64_t keep =
        m_current.Frequency == 0 ? 0 : std::min<std::int64_t>(m_framesLeft, m_currentRamp);
    m_current.Frames = m_position + keep;
    m_soundEnds = std::min(m_soundEnds, m_current.Frames);
    m_framesLeft = keep;
    if (listener != nullptr) {
        listener->NoteCut(m_framesConsumed.load(std::memory_order_relaxed) + keep);
    }
}

// A character sounds from its first tone until a silence that follows a silence, or until the
// queue runs dry; an interruption silences what is left of it.
void ToneQueue::NoteStarted() noexcept {
    const bool silence = m_current.Frequency == 0;
    if (!silence) {
        m_characterSounding = true;
        // Until the process has stopped and gone on, a character that starts is not heard.
        if (m_interrupted.load(std::memory_order_acquire)) m_characterSilenced = true;
    } else if (m_lastWasSilence) {
        EndCharacter();
    }
    m_lastWasSilence = silence;
    m_soundEnds = m_characterSilenced ? 0 : m_current.Frames;
}

void ToneQueue::EndCharacter() noexcept {
    m_characterSounding = false;
    m_characterSilenced = false;
    m_lastWasSilence = true;
}

bool ToneQueue::StartNextNote() noexcept {
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    if (read == m_written.load(std::memory_order_acquire)) {
        EndCharacter();  // dry
        return false;
    }
    m_current = m_ring[read % Capacity];
    m_read.store(read + 1, std::memory_order_release);
    m_position = 0;
    m_framesLeft = m_current.Frames;
    NoteStarted();
    m_currentRamp = std::min<std::int64_t>(m_rampFrames, m_current.Frames / 2);
    m_amplitude = Amplitude * m_volume.load(std::memory_order_relaxed);
    if (m_current.Frequency != 0 && m_current.Frequency != m_stepFrequency) {
        const double step = 2.0 * std::numbers::pi * m_current.Frequency / m_sampleRate;
        m_stepReal = std::cos(step);
        m_stepImaginary = std::sin(step);
        m_stepFrequency = m_current.Frequency;
    }
    return true;
}

float ToneQueue::Envelope(std::int64_t position) const noexcept {
    const std::int64_t fromEnd = m_soundEnds - position;
    const std::int64_t distance = std::min(position, fromEnd);
    if (distance >= m_currentRamp) return 1.0f;
    if (m_currentRamp == m_rampFrames) return m_ramp[static_cast<std::size_t>(distance)];
    return static_cast<float>(0.5 *
                              (1.0 - std::cos(std::numbers::pi * static_cast<double>(distance) /
                                              static_cast<double>(m_currentRamp))));
}

float ToneQueue::NextSample() noexcept {
    const std::int64_t position = m_position++;
    if (m_current.Frequency == 0 || position >= m_soundEnds) return 0.0f;
    const float sample = m_amplitude * Envelope(position) * static_cast<float>(m_phasorImaginary);
    const double real = m_phasorReal * m_stepReal - m_phasorImaginary * m_stepImaginary;
    m_phasorImaginary = m_phasorReal * m_stepImaginary + m_phasorImaginary * m_stepReal;
    m_phasorReal = real;
    if (position % RenormaliseEvery == 0) {
        const double norm =
            1.5 - 0.5 * (m_phasorReal * m_phasorReal + m_phasorImaginary * m_phasorImaginary);
        m_phasorReal *= norm;
        m_phasorImaginary *= norm;
    }
    return sample;
}

}  // namespace audio
