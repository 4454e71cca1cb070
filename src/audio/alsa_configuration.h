#pragma once

#include <string>

namespace audio {

// Whether ALSA can read its configuration; the reason when it cannot. PortAudio's ALSA layer
// ends the process with an assertion when it cannot, so it is asked first. Loads ALSA's
// library only when called.
bool AlsaConfigurationReadable(std::string& whyNot);

}  // namespace audio
