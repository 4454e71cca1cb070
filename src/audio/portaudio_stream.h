#pragma once

#include <memory>
#include <string>

namespace audio {

class AudioOutput;

// The default output device through PortAudio, its callback rendering the tone queue.
// Empty, with the reason, when there is no device (or no PortAudio in this build).
std::unique_ptr<AudioOutput> OpenPortAudio(int sampleRate, std::string& whyNot);

}  // namespace audio
