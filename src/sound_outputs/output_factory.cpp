#include "sound_outputs/output_factory.h"

#include <string>

#include "audio/paced_output.h"
#include "console/waiter.h"
#include "sound_outputs/live_output.h"
#include "sound_outputs/portaudio_stream.h"
#include "sound_outputs/pulse_output.h"
#include "sound_outputs/wav_output.h"

namespace audio {

namespace {

// The desktop's sound server first, through its own library: it serves PulseAudio's and
// PipeWire's machines with a stream that pauses when the program waits. PortAudio serves the
// others; a server that is there but does not answer is not tried again through ALSA.
std::unique_ptr<LiveDevice> OpenDevice(ToneQueue& queue, DeviceFallback& fallback,
                                       std::string& whyNot, LiveLimits limits) {
    PulseOpening pulse = OpenPulseStream(queue, fallback, console::Clock::now() + limits.Open);
    if (pulse.Device) return std::move(pulse.Device);
    if (pulse.ServerSilent) {
        whyNot = pulse.WhyNot;
        return nullptr;
    }
    std::string portAudio;
    if (auto device = OpenPortAudio(queue, fallback, portAudio)) return device;
    whyNot = "PulseAudio: " + pulse.WhyNot + "; " + portAudio;
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioOutput> OpenAudio(const AudioChoice& choice) {
    switch (choice.Output) {
    case AudioChoice::Kind::Silent: return OpenSilentOutput("");
    case AudioChoice::Kind::Wav: return OpenWavOutput(choice.Path);
    case AudioChoice::Kind::Automatic: break;
    }
    const LiveLimits limits;
    return OpenLiveOutput(
        [limits](ToneQueue& queue, DeviceFallback& fallback, std::string& whyNot) {
            return OpenDevice(queue, fallback, whyNot, limits);
        },
        limits);
}

}  // namespace audio
