#pragma once

#include <memory>
#include <string>

#include "console/waiter.h"

namespace audio {

class DeviceFallback;
class LiveDevice;
class ToneQueue;

struct PulseOpening {
    std::unique_ptr<LiveDevice> Device;  // empty when there is none
    std::string WhyNot;
    bool ServerSilent = false;  // a server was there but did not answer by the deadline
};

// A playback stream on the sound server of the desktop, PulseAudio or PipeWire, through
// libpulse. Gives up at the deadline.
PulseOpening OpenPulseStream(ToneQueue& queue, DeviceFallback& fallback,
                             console::TimePoint deadline);

}  // namespace audio
