#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "audio/audio_output.h"
#include "audio/tone_queue.h"

namespace audio {

// Nothing is heard from the paced outputs, so their step sets only how often they wake while
// a note plays (note boundaries stay exact to the sample whatever the step): 21 ms keeps a
// long silence from costing the machine anything worth naming.
inline constexpr std::size_t PacedBufferFrames = 1024;

// Calls play once every buffer period for as long as carryOn() holds, on a schedule kept from
// the start, so the pace does not drift. While the queue has nothing to play the thread sleeps
// until a note comes, so a program waiting at its menu costs no wake-ups; slept tells how many
// frames of silence that was. Whoever ends the pacing wakes the queue, so that a sleep ends.
template <class CarryOn, class Play, class Slept>
void PaceBuffers(ToneQueue& queue, CarryOn&& carryOn, Play&& play, Slept&& slept) {
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(
        duration<double>(static_cast<double>(PacedBufferFrames) / OutputSampleRate));
    auto next = steady_clock::now();
    for (;;) {
        // A stop and its wake may come between carryOn() and the count: read the count first,
        // check after, so that the sleep below returns at once for such a wake.
        const std::uint32_t seen = queue.Wakeups();
        if (!carryOn()) break;
        if (queue.Drained()) {
            queue.AwaitWakeup(seen);
            // The last block played covered up to next + period; the silence since then is
            // real time, and the note that woke us starts now rather than a period later.
            const auto now = steady_clock::now();
            const auto silence = duration<double>(now - (next + period)).count();
            if (silence > 0) slept(static_cast<std::int64_t>(silence * OutputSampleRate));
            next = now - period;
            continue;
        }
        next += period;
        std::this_thread::sleep_until(next);
        // After a long stall (a suspended machine) the schedule starts again from now.
        if (steady_clock::now() - next > seconds(1)) next = steady_clock::now();
        play();
    }
}

// Plays the queue silently in real time for as long as carryOn() holds. For the silent output,
// and for a device that fails or stalls during the run.
template <class CarryOn>
void PlayPacedWhile(ToneQueue& queue, CarryOn&& carryOn) {
    queue.NoteBlockFrames(PacedBufferFrames);
    PaceBuffers(
        queue, carryOn, [&] { queue.Advance(PacedBufferFrames, nullptr); }, [](std::int64_t) {});
}

inline void PlayPaced(ToneQueue& queue, const std::atomic<bool>& stop) {
    PlayPacedWhile(queue, [&] { return !stop.load(std::memory_order_acquire); });
}

}  // namespace audio
