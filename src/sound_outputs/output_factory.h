#pragma once

#include <memory>

#include "audio/audio_output.h"
#include "sound_outputs/audio_setting.h"

namespace audio {

// Raises SetupError when a WAV file cannot be created. Automatic falls back to a silent,
// paced output (with a note) when no sound device can be opened.
std::unique_ptr<AudioOutput> OpenAudio(const AudioChoice& choice);

}  // namespace audio
