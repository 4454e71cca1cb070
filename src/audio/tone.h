#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "audio/tone_queue.h"
#include "console/clock_tick.h"
#include "console/tone_player.h"
#include "console/waiter.h"

namespace console {
class Waiter;
}

namespace audio {

// The program's side of the tone queue: checks each note, turns its length into samples from
// the running sum of ticks (so long runs do not drift), and waits by the queue's room rule.
class ToneService final : public console::TonePlayer {
public:
    // A tick lasts 1/18.2 s unless a speed asks for another length, in seconds.
    ToneService(ToneQueue& queue, console::Waiter& waiter,
                std::optional<double> tickSeconds = std::nullopt);

    // Fails with an illegal function call for a negative duration, one that rounds to 65536
    // ticks or more, or a frequency outside 37 to 32767 other than 0. A duration of 0 stops
    // the sound. Keys pressed while it waits are taken in by the waiter.
    void PlayNote(int frequency, console::ClockTick duration) override;
    void StopSound() override;
    // Before the process stops itself (Ctrl-Z): the tone in flight ends with its fall, and the
    // rest of its character is silent, its length kept. Waits a short bounded time for the
    // audio side to have done so, so that the fall is out before the stop.
    void EndToneForStop();
    // Once the process goes on: characters that start from now on sound again.
    void GoOnAfterStop() { m_queue.EndInterruption(); }

    // The length of every note queued so far, in samples: where the last one ends.
    std::int64_t FramesQueued() const { return m_frameSum; }

private:
    bool HasRoom() const;
    std::int64_t NearlyDone() const;
    std::int64_t FramesUntilRoom() const;
    console::Clock::duration UntilRoom() const;
    console::Clock::duration UntilFlushActedOn() const;
    void WaitForRoom();
    std::int64_t NextLength(console::ClockTick duration);

    ToneQueue& m_queue;
    console::Waiter& m_waiter;
    const double m_framesPerTick;
    const std::int64_t m_nearlyDone;  // a note with this little left counts as ending
    double m_tickSum = 0.0;
    std::int64_t m_frameSum = 0;
    std::array<std::int64_t, ToneQueue::Capacity> m_lengths{};  // by note number
};

}  // namespace audio
