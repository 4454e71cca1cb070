#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "audio/audio_output.h"
#include "audio/tone_queue.h"
#include "audio/wake_word.h"

namespace audio {

// Nothing is heard from the paced outputs, so their step sets only how often they wake while
// a note plays (note boundaries stay exact to the sample whatever the step): 21 ms keeps a
// long silence from costing the machine anything worth naming.
inline constexpr std::size_t PacedBufferFrames = 1024;

// Calls play once every buffer period for as long as carryOn() holds, on a schedule kept from
// the start, so the pace does not drift. While the queue has nothing to play the thread sleeps
// until a note comes, so a program waiting at its menu costs no wake-ups; slept tells how many
// frames of silence that was. Every sleep is on the queue's wakes: whoever ends the pacing wakes
// the queue, so that a sleep ends at once.
template <class CarryOn, class Play, class Slept>
void PaceBuffers(ToneQueue& queue, const SoundClock& clock, CarryOn&& carryOn, Play&& play,
                 Slept&& slept) {
    using namespace std::chrono;
    const auto period = duration_cast<console::Clock::duration>(
        duration<double>(static_cast<double>(PacedBufferFrames) / OutputSampleRate));
    const WakeWord& wakes = queue.WakeUps();
    // When the next buffer is played; the last one covered up to here. The first comes a period
    // after the start.
    auto due = clock.Now() + period;
    for (;;) {
        // A stop and its wake may come between carryOn() and the count: read the count first,
        // check after, so that the sleep below returns at once for such a wake.
        const std::uint32_t seen = wakes.Count();
        if (!carryOn()) break;
        if (queue.Drained()) {
            clock.Sleep(wakes, seen, NoDeadline);
            // The silence since the last buffer is real time, and the note that woke us starts
            // now rather than a period later.
            const auto now = clock.Now();
            const auto silence = duration<double>(now - due).count();
            if (silence > 0) slept(static_cast<std::int64_t>(silence * OutputSampleRate));
            due = now;
            continue;
        }
        const auto now = clock.Now();
        if (now < due) {
            clock.Sleep(wakes, seen, due);
            continue;
        }
        // After a long stall (a suspended machine) the schedule starts again from now.
        if (now - due > seconds(1)) due = now;
        queue.RenderingAt(now);
        play();
        due += period;
    }
}

// Plays the queue silently in real time for as long as carryOn() holds. For the silent output,
// and for a device that fails or stalls during the run.
template <class CarryOn>
void PlayPacedWhile(ToneQueue& queue, const SoundClock& clock, CarryOn&& carryOn) {
    queue.NoteBlockFrames(PacedBufferFrames);
    PaceBuffers(
        queue, clock, carryOn, [&] { queue.Advance(PacedBufferFrames, nullptr); },
        [](std::int64_t) {});
}

inline void PlayPaced(ToneQueue& queue, const SoundClock& clock, const std::atomic<bool>& stop) {
    PlayPacedWhile(queue, clock, [&] { return !stop.load(std::memory_order_acquire); });
}

}  // namespace audio
