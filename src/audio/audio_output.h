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
    // Starts what takes time, such as opening a sound device, once the first screen is up;
    // notes queued before then wait for it. Called once.
    virtual void Begin() {}
    // Stops the sound and lets the device go, taking a bounded time; false when a sound
    // library was still busy when the time ran out and was left to it on a thread of its own,
    // so the process must end without waiting for it. Safe to call twice.
    virtual bool Close() noexcept { return true; }
    // What to say on standard error once the output is closed; empty when nothing.
    virtual std::string Note() const { return {}; }
};

}  // namespace audio
