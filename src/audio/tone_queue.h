#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/wake_word.h"
#include "console/waiter.h"

namespace audio {

struct QueuedNote {
    int Frequency;        // Hz; 0 is a silence
    std::int64_t Frames;  // length in samples, from the running sum of ticks
};

// A ring of notes with one producer, the program thread, and one consumer at a time, the audio
// side: the sound device's callback or loop, or the thread paced by the system clock that plays
// in its place. The hand-over between those two (DeviceFallback) lets the next begin only once
// the last has finished, so the consumer's state is never touched by two threads at once. With
// the renderer: a phase-continuous sine keyed with a raised-cosine rise and fall that sit inside
// each tone, so the keying edges are where the schedule puts them.
class ToneQueue {
public:
    static constexpr std::size_t Capacity = 8;
    static constexpr float Amplitude = 0.5f;
    static constexpr double RampSeconds = 0.005;

    explicit ToneQueue(int sampleRate);
    ToneQueue(const ToneQueue&) = delete;
    ToneQueue& operator=(const ToneQueue&) = delete;

    int SampleRate() const { return m_sampleRate; }
    int RampFrames() const { return m_rampFrames; }

    // Program thread, before the first note: the tones' level, 1 being the full (usual) one.
    // A note takes the level in force when it starts.
    void SetVolume(float level) { m_volume.store(level, std::memory_order_relaxed); }

    // Program thread.
    bool Push(QueuedNote note);  // false when the ring is full
    // Drops every note pushed so far and ends the one playing with a short fall.
    void Flush();
    struct Progress {
        std::uint64_t NotesTaken;  // notes started or dropped by the audio side
        std::int64_t FramesLeft;   // of the note playing; 0 when none plays
    };
    Progress ReadProgress() const { return Unpack(m_progress.load(std::memory_order_acquire)); }
    std::uint64_t NotesPushed() const { return m_written.load(std::memory_order_relaxed); }
    std::int64_t FramesConsumed() const { return m_framesConsumed.load(std::memory_order_acquire); }
    // The largest block the output consumes at a time, rendered or not: progress is seen in
    // steps of this size. Render notes its own blocks; an output that only advances (the
    // paced silent one) says so here before it starts.
    std::int64_t BlockFrames() const { return m_blockFrames.load(std::memory_order_relaxed); }
    void NoteBlockFrames(std::int64_t frames) noexcept;
    // True from a Flush until the audio side has acted on it; until then the progress still
    // counts the notes that the flush drops.
    bool FlushPending() const {
        return m_flushesDone.load(std::memory_order_acquire) !=
               m_flushRequests.load(std::memory_order_relaxed);
    }

    // Any thread: something is queued or playing, or a flush waits to be acted on.
    bool HasWork() const noexcept;

    // Any thread: the sound is about to be interrupted (the program is being stopped). The audio
    // side ends the tone in flight with its fall, and keeps silent the rest of its character and
    // every character that starts until EndInterruption, each to its end, its length kept: what
    // is heard still decodes, and the pace does not change. A character ends where a silence
    // follows a silence, or where the queue runs dry.
    void Interrupt() noexcept;
    void EndInterruption() noexcept { m_interrupted.store(false, std::memory_order_release); }
    // True from an Interrupt until the audio side has acted on it; its act wakes the queue.
    bool InterruptPending() const noexcept {
        return m_interruptsDone.load(std::memory_order_acquire) !=
               m_interruptRequests.load(std::memory_order_relaxed);
    }
    // Audio side, before each render or advance: the time on the consumer's clock. A render
    // that comes longer than InterruptionLimit after the last, while a character sounds (the
    // process or the server was stopped, and the sound with it), keeps the rest of that
    // character silent: the tone in flight is not taken up again where it was cut off.
    // A consumer whose renders may still come far apart (a stream that is only starting, its
    // server waking its device) says so with starting: the break before it is no interruption.
    static constexpr auto InterruptionLimit = std::chrono::milliseconds(100);
    void RenderingAt(console::TimePoint now, bool starting = false) noexcept;

    // Audio side only: no allocation, no locks, no I/O. It must finish in time.
    void Render(std::span<float> out) noexcept;
    // For an output that need not fill every buffer: renders what is queued, up to the size of
    // out, and stops where the queue runs dry; gives the number of frames rendered. What comes
    // later then starts at once instead of after the silence a full buffer would have held.
    std::size_t RenderAvailable(std::span<float> out) noexcept;

    // A paced output sleeps while there is nothing to play instead of ticking through the
    // silence: true when nothing plays, nothing waits and no flush is due. Audio side only,
    // on the thread that renders or advances the queue: it reads that thread's own state,
    // unguarded. The program thread asks ReadProgress instead.
    bool Drained() const noexcept;
    // Audio side: no tone is sounding, so a hand-over now is not heard.
    bool InSilence() const noexcept { return m_framesLeft == 0 || m_current.Frequency == 0; }
    // What a thread of the audio side sleeps on while it waits for a note or a flush: read its
    // count before asking Drained or HasWork (AwaitUntil does), and a note or a flush that comes
    // in between ends the sleep at once.
    const WakeWord& WakeUps() const noexcept { return m_wakeUps; }
    // Any thread: ends those sleeps (Push and Flush call it themselves), and rings the doorbell
    // when one is set.
    void Wake() noexcept;
    // A descriptor (an eventfd) that every Wake writes to, for an output that waits in poll;
    // -1 for none. Set it before notes come, clear it before the descriptor closes.
    void SetDoorbell(int descriptor) noexcept {
        m_doorbell.store(descriptor, std::memory_order_release);
    }

    // Consumes frames without producing samples, telling the listener when notes start and
    // when a flush cuts one short. For the paced silent output and the virtual test clock.
    struct Listener {
        virtual void NoteStarted(std::int64_t frame, QueuedNote note) = 0;
        virtual void NoteCut(std::int64_t frame) = 0;

    protected:
        ~Listener() = default;
    };
    void Advance(std::int64_t frames, Listener* listener) noexcept;

private:
    static constexpr int FrameBits = 30;
    static std::uint64_t Pack(std::uint64_t notes, std::int64_t framesLeft);
    static Progress Unpack(std::uint64_t packed);

    // Gives the frames consumed: all of them, or without padWithSilence those up to where the
    // queue ran dry.
    std::int64_t Consume(std::int64_t frames, float* out, Listener* listener,
                         bool padWithSilence) noexcept;
    void AcknowledgeFlush(Listener* listener) noexcept;
    void AcknowledgeInterrupt() noexcept;
    // Silences the rest of the character sounding; the tone in flight stops after fall frames.
    void SilenceRestOfCharacter(std::int64_t fall) noexcept;
    bool StartNextNote() noexcept;
    void NoteStarted() noexcept;
    void EndCharacter() noexcept;
    float NextSample() noexcept;
    float Envelope(std::int64_t position) const noexcept;

    const int m_sampleRate;
    const int m_rampFrames;
    std::vector<float> m_ramp;  // the rise, built once; the fall is its mirror

    std::array<QueuedNote, Capacity> m_ring{};
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_read{0};
    std::atomic<std::uint64_t> m_flushTo{0};
    std::atomic<std::uint32_t> m_flushRequests{0};
    std::atomic<std::uint32_t> m_flushesDone{0};  // stored after the progress that shows them
    std::atomic<std::uint32_t> m_interruptRequests{0};
    std::atomic<std::uint32_t> m_interruptsDone{0};
    std::atomic<bool> m_interrupted{false};
    std::atomic<std::uint64_t> m_progress{0};
    std::atomic<std::int64_t> m_framesConsumed{0};
    std::atomic<std::int64_t> m_blockFrames{0};
    WakeWord m_wakeUps;
    std::atomic<float> m_volume{1.0f};
    std::atomic<int> m_doorbell{-1};

    // The audio side's state: only the consumer of the moment touches it.
    std::uint32_t m_flushesSeen = 0;
    std::uint32_t m_interruptsSeen = 0;
    QueuedNote m_current{0, 0};
    std::int64_t m_position = 0;  // within the current note
    std::int64_t m_framesLeft = 0;
    std::int64_t m_soundEnds = 0;      // the position in the current note where its sound ends
    bool m_characterSounding = false;  // from a tone to a silence after a silence, or a dry queue
    bool m_lastWasSilence = true;
    bool m_characterSilenced = false;
    std::optional<console::TimePoint> m_lastRender;
    std::int64_t m_currentRamp = 0;
    float m_amplitude = Amplitude;
    double m_phasorReal = 1.0;
    double m_phasorImaginary = 0.0;
    double m_stepReal = 1.0;
    double m_stepImaginary = 0.0;
    int m_stepFrequency = 0;
};

}  // namespace audio
