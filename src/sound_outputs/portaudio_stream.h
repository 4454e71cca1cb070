#pragma once

#include <memory>
#include <string>

namespace audio {

class DeviceFallback;
class LiveDevice;
class ToneQueue;

// The default output device through PortAudio, its callback rendering the tone queue; for the
// systems without a PulseAudio or PipeWire server. Empty, with the reason, when there is no
// device (or no PortAudio in this build). May block in the library.
std::unique_ptr<LiveDevice> OpenPortAudio(ToneQueue& queue, DeviceFallback& fallback,
                                          std::string& whyNot);

}  // namespace audio
