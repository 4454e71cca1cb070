#pragma once

#include <memory>
#include <string>

#include "audio/audio_output.h"

namespace audio {

// Plays the queue silently at the system clock's pace, on a thread of its own; note is what it
// says after the run (why there was no sound), or empty.
std::unique_ptr<AudioOutput> OpenSilentOutput(std::string note);

}  // namespace audio
