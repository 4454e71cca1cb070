#pragma once

#include "console/clock_tick.h"

namespace console {

// What the console asks of the sound: notes queued to play back to back, and a stop.
class TonePlayer {
public:
    // May wait (through the console) until the note has room; fails with a program error for
    // a note that cannot be played.
    virtual void PlayNote(int frequency, ClockTick duration) = 0;
    virtual void StopSound() = 0;

protected:
    ~TonePlayer() = default;
};

}  // namespace console
