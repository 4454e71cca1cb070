#pragma once

#include <string>

#include "console/sound_settings.h"
#include "console/waiter.h"

namespace console {

class Screen;
class TonePlayer;

// The narrow interface between the program and its surroundings. The real terminal with its
// sound output is one implementation; the scripted console of the tests, on a virtual clock,
// is the other.
class Device {
public:
    virtual ~Device() = default;

    virtual TimePoint Now() = 0;
    virtual float SecondsSinceMidnight() = 0;

    // Shows the screen; called just before the program waits.
    virtual void Present(const Screen& screen) = 0;
    // The next key text, or empty when none is ready. Never waits.
    virtual std::string ReadKey() = 0;
    // Sleeps until a key may be ready or the deadline passes, whichever is first.
    virtual void Wait(TimePoint deadline, WaitReason reason) = 0;
    // The same, waking also when the descriptor (a file being read) has data.
    virtual void WaitForData(int descriptor, TimePoint deadline) = 0;
    virtual void Bell() = 0;

    virtual TonePlayer& Tones() = 0;
    // How the device sounds. The scripted console of the tests sounds at the defaults.
    virtual const SoundSettings& Sound() const {
        static const SoundSettings defaults;
        return defaults;
    }

    // The number of a terminating signal that has arrived, or 0.
    virtual int PendingSignal() { return 0; }
};

}  // namespace console
