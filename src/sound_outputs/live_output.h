#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "audio/audio_output.h"
#include "audio/wake_word.h"

namespace audio {

class DeviceFallback;
class ToneQueue;

// A sound library's stream, open: it renders the queue from a thread of its own, asking the
// fallback before each render. Closing it (its destructor) may block in the library, so the
// live output closes it on a thread of its own.
class LiveDevice {
public:
    virtual ~LiveDevice() = default;
};

// Opens a device for the queue; empty, with the reason, when there is none. May block in the
// library: the live output calls it on a thread of its own and waits only so long.
using DeviceOpener = std::function<std::unique_ptr<LiveDevice>(
    ToneQueue& queue, DeviceFallback& fallback, std::string& whyNot)>;

struct LiveLimits {
    std::chrono::milliseconds Open{1500};
    std::chrono::milliseconds Close{500};
};

// The output for a real device. It exists at once, and the device opens beside the program
// once Begin is called (after the first screen): notes queued meanwhile wait and then play. A
// watcher plays the queue at the system clock's pace (silently) when the device does not open
// within the open limit, or fails or stalls during the run, and hands it back to a device that
// plays again. Close waits for the device's close at most the close limit.
// The watcher keeps its pace and its looks by the clock; the limits on the library are in real
// time whatever the clock.
std::unique_ptr<AudioOutput> OpenLiveOutput(DeviceOpener opener, LiveLimits limits = {},
                                            const SoundClock& clock = SystemClock());

}  // namespace audio
