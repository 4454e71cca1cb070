#include "audio/alsa_configuration.h"

// The one file that speaks to ALSA's library itself, loaded at run time and declared here by
// hand, so that nothing of it is loaded unless the program falls back to PortAudio.
#include <dlfcn.h>

namespace audio {

bool AlsaConfigurationReadable(std::string& whyNot) {
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        whyNot = "ALSA's library is not installed";
        return false;
    }
    using ConfigUpdate = int (*)();
    using ErrorText = const char* (*)(int);
    const auto update = reinterpret_cast<ConfigUpdate>(::dlsym(library, "snd_config_update"));
    const auto text = reinterpret_cast<ErrorText>(::dlsym(library, "snd_strerror"));
    if (update == nullptr || text == nullptr) {
        whyNot = "ALSA's library is not usable";
        return false;
    }
    // The library stays loaded: PortAudio uses the configuration read here.
    if (const int error = update(); error < 0) {
        whyNot = std::string("ALSA's configuration could not be read: ") + text(error);
        return false;
    }
    return true;
}

}  // namespace audio
