#include "sound_outputs/audio_setting.h"

#include "console/printable.h"
#include "console/setup_error.h"

namespace audio {

AudioChoice ParseAudioSetting(const char* value) {
    const std::string setting = value == nullptr ? "" : value;
    if (setting.empty() || setting == "auto") return {AudioChoice::Kind::Automatic, {}};
    if (setting == "none") return {AudioChoice::Kind::Silent, {}};
    if (setting.rfind("wav:", 0) == 0 && setting.size() > 4) {
        return {AudioChoice::Kind::Wav, setting.substr(4)};
    }
    throw console::SetupError{"vekmc1: VEKMC1_AUDIO is '" + console::Printable(setting) +
                              "'; it must be auto, none or wav:PATH"};
}

}  // namespace audio
