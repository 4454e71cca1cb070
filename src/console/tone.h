#pragma once

#include <array>
#include <cstdint>

#include "console/clock_tick.h"
#include "console/tone_queue.h"

namespace console {

class Device;
class Keyboard;
class Screen;

// The program's side of the tone queue: checks each note, turns its length into samples from
// the running sum of ticks (so long runs do not drift), and blocks by the queue's room rule.
class ToneService {
public:
    ToneService(Device& device, Keyboard& keyboard, const Screen& screen);

    // Fails with an illegal function call for a negative duration, one that rounds to 65536
    // ticks or more, or a frequency outside 37 to 32767 other than 0. A duration of 0 stops
    // the sound. Keys pressed while it waits are taken in.
    void PlayNote(int frequency, ClockTick duration);
    void StopSound();

    double FramesPerTick() const { return m_framesPerTick; }

private:
    bool HasRoom() const;
    std::int64_t NearlyDone() const;
    std::int64_t FramesUntilRoom() const;
    void WaitForRoom();
    std::int64_t NextLength(ClockTick duration);

    Device& m_device;
    Keyboard& m_keyboard;
    const Screen& m_screen;
    ToneQueue& m_queue;
    const double m_framesPerTick;
    const std::int64_t m_nearlyDone;  // a note with this little left counts as ending
    double m_tickSum = 0.0;
    std::int64_t m_frameSum = 0;
    std::array<std::int64_t, ToneQueue::Capacity> m_lengths{};  // by note number
};

}  // namespace console
