#include "console/portaudio_stream.h"

// The one file that speaks to PortAudio.
#include <portaudio.h>

#include <span>

#include "console/audio_output.h"
#include "console/signal_watch.h"

namespace console {

namespace {

constexpr unsigned long DeviceBufferFrames = 256;

class PortAudioOutput final : public AudioOutput {
public:
    explicit PortAudioOutput(int sampleRate) : m_queue(sampleRate) {}

    ~PortAudioOutput() override {
        if (m_stream != nullptr) {
            Pa_AbortStream(m_stream);
            Pa_CloseStream(m_stream);
        }
        if (m_initialised) Pa_Terminate();
    }

    bool Open(int sampleRate, std::string& whyNot) {
        if (const PaError error = Pa_Initialize(); error != paNoError) {
            whyNot = Pa_GetErrorText(error);
            return false;
        }
        m_initialised = true;
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        if (device == paNoDevice) {
            whyNot = "no default output device";
            return false;
        }
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        PaStreamParameters output{};
        output.device = device;
        output.channelCount = 1;
        output.sampleFormat = paFloat32;
        output.suggestedLatency = info != nullptr ? info->defaultLowOutputLatency : 0.02;
        ScopedSignalBlock block;  // the callback thread must not take the program's signals
        PaError error = Pa_OpenStream(&m_stream, nullptr, &output, sampleRate, DeviceBufferFrames,
                                      paClipOff, &Callback, this);
        if (error == paNoError) error = Pa_StartStream(m_stream);
        if (error != paNoError) {
            whyNot = Pa_GetErrorText(error);
            if (m_stream != nullptr) Pa_CloseStream(m_stream);
            m_stream = nullptr;
            return false;
        }
        return true;
    }

    ToneQueue& Queue() override { return m_queue; }

private:
    static int Callback(const void*, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
        auto* samples = static_cast<float*>(output);
        static_cast<PortAudioOutput*>(self)->m_queue.Render(std::span<float>(samples, frames));
        return paContinue;
    }

    ToneQueue m_queue;
    PaStream* m_stream = nullptr;
    bool m_initialised = false;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenPortAudio(int sampleRate, std::string& whyNot) {
    auto output = std::make_unique<PortAudioOutput>(sampleRate);
    if (!output->Open(sampleRate, whyNot)) return nullptr;
    return output;
}

}  // namespace console
