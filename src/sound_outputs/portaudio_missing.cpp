#include "sound_outputs/live_output.h"
#include "sound_outputs/portaudio_stream.h"

namespace audio {

std::unique_ptr<LiveDevice> OpenPortAudio(ToneQueue&, DeviceFallback&, std::string& whyNot) {
    whyNot = "this build has no PortAudio";
    return nullptr;
}

}  // namespace audio
