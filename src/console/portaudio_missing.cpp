#include "console/portaudio_stream.h"

#include "console/audio_output.h"

namespace console {

std::unique_ptr<AudioOutput> OpenPortAudio(int, std::string& whyNot) {
    whyNot = "this build has no sound device support";
    return nullptr;
}

}  // namespace console
