#pragma once

#include <string>

namespace audio {

struct AudioChoice {
    enum class Kind { Automatic, Silent, Wav };
    Kind Output = Kind::Automatic;
    std::string Path;  // for Wav
};

// VEKMC1_AUDIO: unset, empty or "auto"; "none"; "wav:PATH". Raises SetupError otherwise.
AudioChoice ParseAudioSetting(const char* value);

}  // namespace audio
