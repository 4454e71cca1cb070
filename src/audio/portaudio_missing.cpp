#include "audio/portaudio_stream.h"

#include "audio/audio_output.h"

namespace audio {

std::unique_ptr<AudioOutput> OpenPortAudio(int, std::string& whyNot) {
    whyNot = "this build has no sound device support";
    return nullptr;
}

}  // namespace audio
