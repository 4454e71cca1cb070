#pragma once

#include <memory>
#include <string>

#include "audio/audio_output.h"
#include "audio/wake_word.h"

namespace audio {

// Plays the queue silently at the clock's pace, on a thread of its own; note is what it says
// after the run (why there was no sound), or empty.
std::unique_ptr<AudioOutput> OpenSilentOutput(std::string note,
                                              const SoundClock& clock = SystemClock());

}  // namespace audio
