#include "sound_outputs/live_output.h"
#include "sound_outputs/pulse_output.h"

namespace audio {

PulseOpening OpenPulseStream(ToneQueue&, DeviceFallback&, console::TimePoint) {
    PulseOpening opening;
    opening.WhyNot = "this build has no PulseAudio output";
    return opening;
}

}  // namespace audio
