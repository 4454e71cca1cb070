#pragma once

#include <memory>
#include <string>

#include "audio/audio_output.h"
#include "audio/wake_word.h"

namespace audio {

// Plays the queue silently at the clock's pace and writes every sample to a mono 16-bit WAV
// file, silences included. Raises SetupError when the file cannot be created.
std::unique_ptr<AudioOutput> OpenWavOutput(const std::string& path,
                                           const SoundClock& clock = SystemClock());

}  // namespace audio
