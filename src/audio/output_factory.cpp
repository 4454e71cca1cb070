#include "audio/output_factory.h"

#include <string>

#include "audio/paced_output.h"
#include "audio/portaudio_stream.h"
#include "audio/wav_output.h"

namespace audio {

std::unique_ptr<AudioOutput> OpenAudio(const AudioChoice& choice) {
    switch (choice.Output) {
    case AudioChoice::Kind::Silent: return OpenSilentOutput("");
    case AudioChoice::Kind::Wav: return OpenWavOutput(choice.Path);
    case AudioChoice::Kind::Automatic: break;
    }
    std::string whyNot;
    if (auto device = OpenPortAudio(OutputSampleRate, whyNot)) return device;
    return OpenSilentOutput("vekmc1: there was no sound device (" + whyNot +
                            "), so the program ran silently");
}

}  // namespace audio
