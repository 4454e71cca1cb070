#include "audio/portaudio_stream.h"

// The one file that speaks to PortAudio.
#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>

#include "audio/audio_output.h"
#include "audio/device_fallback.h"
#include "audio/pacing.h"
#include "audio/signal_block.h"
#include "console/trace.h"

namespace audio {

namespace {

constexpr unsigned long DeviceBufferFrames = 256;

// The device plays the queue from its callback; a watcher stands behind it and, should the
// device stop during the run, plays the queue silently at the system clock's pace instead.
class PortAudioOutput final : public AudioOutput {
public:
    explicit PortAudioOutput(int sampleRate) : m_queue(sampleRate), m_fallback(m_queue) {}

    ~PortAudioOutput() override {
        StopWatching();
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
        if (error == paNoError) error = Pa_SetStreamFinishedCallback(m_stream, &Finished);
        if (error == paNoError) error = Pa_StartStream(m_stream);
        if (error != paNoError) {
            whyNot = Pa_GetErrorText(error);
            if (m_stream != nullptr) Pa_CloseStream(m_stream);
            m_stream = nullptr;
            return false;
        }
        if (const PaStreamInfo* stream = Pa_GetStreamInfo(m_stream); stream != nullptr) {
            console::trace::Mark("latency", std::llround(stream->outputLatency * 1e6));
        }
        m_watch = std::thread([this] { Watch(); });  // started with the signals blocked, too
        return true;
    }

    ToneQueue& Queue() override { return m_queue; }

    std::string Note() const override {
        if (!m_fallback.TakenOver()) return {};
        return "vekmc1: the sound device stopped during the run, so the program went on silently";
    }

private:
    static int Callback(const void*, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
        auto& device = *static_cast<PortAudioOutput*>(self);
        const std::span<float> samples(static_cast<float*>(output), frames);
        if (device.m_fallback.BeginRender()) {
            device.m_queue.Render(samples);
            device.m_fallback.EndRender();
        } else {
            std::fill(samples.begin(), samples.end(), 0.0f);
        }
        return paContinue;
    }

    // PortAudio calls this when the stream ends by itself, after a host error among others.
    static void Finished(void* self) {
        static_cast<PortAudioOutput*>(self)->m_fallback.DeviceStopped();
    }

    void Watch() {
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                const auto stopped = [this] { return m_stop.load(); };
                if (m_wake.wait_for(lock, DeviceFallback::LookEvery, stopped)) return;
                if (m_fallback.Look(console::Clock::now())) break;
            }
        }
        while (!m_fallback.Owned()) {
            if (m_stop.load()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        PlayPaced(m_queue, m_stop);
    }

    void StopWatching() noexcept {
        if (!m_watch.joinable()) return;
        {
            const std::lock_guard lock(m_mutex);
            m_stop.store(true);
        }
        m_wake.notify_all();
        m_queue.Wake();  // a paced stand-in may be asleep on an empty queue
        m_watch.join();
    }

    ToneQueue m_queue;
    DeviceFallback m_fallback;
    PaStream* m_stream = nullptr;
    bool m_initialised = false;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watch;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenPortAudio(int sampleRate, std::string& whyNot) {
    auto output = std::make_unique<PortAudioOutput>(sampleRate);
    if (!output->Open(sampleRate, whyNot)) return nullptr;
    return output;
}

}  // namespace audio
