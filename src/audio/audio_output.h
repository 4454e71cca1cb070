#pragma once

#include <string>

#include "audio/tone_queue.h"

namespace audio {

inline constexpr int OutputSampleRate = 48000;

// Whatever plays the tone queue: the sound device, or a thread paced by the system clock that
// plays it silently or into a WAV file. Stops the sound and finalises its file when it goes.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual ToneQueue& Queue() = 0;
    // What to say on standard error once the program has ended; empty when nothing.
    virtual std::string Note() const { return {}; }
};

}  // namespace audio
