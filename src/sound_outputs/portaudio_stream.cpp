#include "sound_outputs/portaudio_stream.h"

// The one file that speaks to PortAudio. The library is loaded only when it is wanted: it
// brings ALSA's and JACK's libraries with it, more memory than the rest of the program.
#include <fcntl.h>
#include <poll.h>
#include <portaudio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <span>
#include <thread>

#include "audio/audio_output.h"
#include "audio/tone_queue.h"
#include "audio/wake_word.h"
#include "console/trace.h"
#include "console/waiter.h"
#include "sound_outputs/device_fallback.h"
#include "sound_outputs/live_output.h"
#include "sound_outputs/loaded_library.h"
#include "sound_outputs/stream_feeder.h"

namespace audio {

namespace {

using console::Clock;

constexpr unsigned long DeviceBufferFrames = 256;
// While the stream plays, how often the control thread looks whether the queue ran dry.
constexpr auto DryLookEvery = std::chrono::milliseconds(250);
constexpr auto TrialLimit = std::chrono::milliseconds(1000);

// The entry points, found once in the loaded library.
struct PortAudio {
    decltype(&Pa_Initialize) Initialize;
    decltype(&Pa_Terminate) Terminate;
    decltype(&Pa_GetErrorText) ErrorText;
    decltype(&Pa_GetDefaultOutputDevice) DefaultOutputDevice;
    decltype(&Pa_GetDeviceInfo) DeviceInfo;
    decltype(&Pa_OpenStream) OpenStream;
    decltype(&Pa_SetStreamFinishedCallback) SetFinishedCallback;
    decltype(&Pa_StartStream) StartStream;
    decltype(&Pa_StopStream) StopStream;
    decltype(&Pa_AbortStream) AbortStream;
    decltype(&Pa_CloseStream) CloseStream;
    decltype(&Pa_GetStreamInfo) StreamInfo;
};

constexpr std::array<EntryPoint<PortAudio>, 12> PortAudioEntryPoints = {{
    {"Pa_Initialize", Bind<&PortAudio::Initialize>},
    {"Pa_Terminate", Bind<&PortAudio::Terminate>},
    {"Pa_GetErrorText", Bind<&PortAudio::ErrorText>},
    {"Pa_GetDefaultOutputDevice", Bind<&PortAudio::DefaultOutputDevice>},
    {"Pa_GetDeviceInfo", Bind<&PortAudio::DeviceInfo>},
    {"Pa_OpenStream", Bind<&PortAudio::OpenStream>},
    {"Pa_SetStreamFinishedCallback", Bind<&PortAudio::SetFinishedCallback>},
    {"Pa_StartStream", Bind<&PortAudio::StartStream>},
    {"Pa_StopStream", Bind<&PortAudio::StopStream>},
    {"Pa_AbortStream", Bind<&PortAudio::AbortStream>},
    {"Pa_CloseStream", Bind<&PortAudio::CloseStream>},
    {"Pa_GetStreamInfo", Bind<&PortAudio::StreamInfo>},
}};

const PortAudio* LoadPortAudio(std::string& whyNot) {
    return LoadLibraryOnce("libportaudio.so.2", "PortAudio", PortAudioEntryPoints, whyNot);
}

// PortAudio's ALSA layer ends the whole process with an assertion on some broken ALSA
// configurations (a missing file named by ALSA_CONFIG_PATH among them), so its start is first
// tried in a child process, which may die of it; a child that does not answer in time (a
// sound server that is stopped) is ended. The child's end closes its end of a pipe, which is
// what the parent waits on, in poll, until the deadline.
bool StartsInAChild(const PortAudio& library, std::string& whyNot) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return true;  // no way to wait for a trial: go ahead
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const PaError error = library.Initialize();
        if (error == paNoError) library.Terminate();
        ::_exit(error == paNoError ? 0 : 1);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return true;
    }
    const auto deadline = Clock::now() + TrialLimit;
    pollfd childEnd{ends[0], POLLIN, 0};
    int ready = 0;
    do {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        ready = ::poll(&childEnd, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    ::close(ends[0]);
    int status = 0;
    // The pipe closes as the child ends, a moment before it can be reaped: once it has closed,
    // the reaping waits for that moment. A child still there at the deadline is ended.
    const bool ended = ready > 0 || ::waitpid(child, &status, WNOHANG) == child;
    if (!ended) ::kill(child, SIGKILL);
    if (ready > 0 || !ended) ::waitpid(child, &status, 0);
    if (!ended) {
        whyNot = "PortAudio's device did not answer";
        return false;
    }
    if (!WIFSIGNALED(status)) return true;  // a failure of its own is told by the real start
    whyNot =
        std::string("PortAudio died of the ALSA configuration: ") + ::strsignal(WTERMSIG(status));
    return false;
}

// The device plays the queue from its callback. A control thread starts the stream when a
// note comes and stops it after a short silence, and opens a new stream when the device ended
// the old one; it sleeps on the queue's wakes, so a stopped stream costs no wake-ups.
class PortAudioStream final : public LiveDevice {
public:
    PortAudioStream(const PortAudio& library, ToneQueue& queue, DeviceFallback& fallback)
        : m_library(library), m_queue(queue), m_fallback(fallback) {}

    ~PortAudioStream() override {
        if (m_control.joinable()) {
            m_stopping.store(true, std::memory_order_release);
            m_queue.Wake();
            m_control.join();
        }
        CloseStream();
        if (m_initialised) m_library.Terminate();
    }

    PortAudioStream(const PortAudioStream&) = delete;
    PortAudioStream& operator=(const PortAudioStream&) = delete;

    bool Open(std::string& whyNot) {
        if (const PaError error = m_library.Initialize(); error != paNoError) {
            whyNot = m_library.ErrorText(error);
            return false;
        }
        m_initialised = true;
        if (!OpenStream(whyNot)) return false;
        console::trace::Mark("device", "portaudio");
        m_control = std::thread([this] { Control(); });
        return true;
    }

private:
    bool OpenStream(std::string& whyNot) {
        const PaDeviceIndex device = m_library.DefaultOutputDevice();
        if (device == paNoDevice) {
            whyNot = "no default output device";
            return false;
        }
        const PaDeviceInfo* info = m_library.DeviceInfo(device);
        PaStreamParameters output{};
        output.device = device;
        output.channelCount = 1;
        output.sampleFormat = paFloat32;
        output.suggestedLatency = info != nullptr ? info->defaultLowOutputLatency : 0.02;
        PaError error = m_library.OpenStream(&m_stream, nullptr, &output, OutputSampleRate,
                                             DeviceBufferFrames, paClipOff, &Callback, this);
        if (error == paNoError) error = m_library.SetFinishedCallback(m_stream, &Finished);
        if (error != paNoError) {
            whyNot = m_library.ErrorText(error);
            CloseStream();
            return false;
        }
        if (const PaStreamInfo* stream = m_library.StreamInfo(m_stream); stream != nullptr) {
            console::trace::Mark("latency", std::llround(stream->outputLatency * 1e6));
        }
        return true;
    }

    void CloseStream() noexcept {
        if (m_stream == nullptr) return;
        m_stopRequested.store(true, std::memory_order_release);
        m_library.AbortStream(m_stream);
        m_library.CloseStream(m_stream);
        m_stopRequested.store(false, std::memory_order_release);
        m_stream = nullptr;
        m_running = false;
    }

    static int Callback(const void*, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
        auto& device = *static_cast<PortAudioStream*>(self);
        const std::span<float> samples(static_cast<float*>(output), frames);
        if (device.m_fallback.BeginRender()) {
            device.m_queue.RenderingAt(Clock::now());
            device.m_queue.Render(samples);
            device.m_fallback.EndRender();
        } else {
            std::fill(samples.begin(), samples.end(), 0.0f);
        }
        return paContinue;
    }

    // PortAudio calls this when the stream ends, after a host error among others; a stop of
    // our own ends it too, and is told apart by m_stopRequested.
    static void Finished(void* self) {
        auto& device = *static_cast<PortAudioStream*>(self);
        if (device.m_stopRequested.load(std::memory_order_acquire)) return;
        device.m_ended.store(true, std::memory_order_release);
        device.m_fallback.DeviceStopped();
        device.m_queue.Wake();
    }

    void Control() {
        const WakeWord& wakes = m_queue.WakeUps();
        const SoundClock& clock = SystemClock();
        // When the queue ran dry; the time point is the epoch while it has work.
        Clock::time_point dryFrom{};
        for (;;) {
            const std::uint32_t seen = wakes.Count();
            if (m_stopping.load(std::memory_order_acquire)) return;
            if (m_ended.exchange(false, std::memory_order_acq_rel)) Reopen();
            const auto now = clock.Now();
            if (m_queue.HasWork()) {
                dryFrom = {};
                if (!m_running && m_stream != nullptr) Start();
            } else if (m_running) {
                if (dryFrom == Clock::time_point{}) dryFrom = now;
                if (now - dryFrom >= StreamFeeder::PauseAfter) {
                    m_stopRequested.store(true, std::memory_order_release);
                    m_library.StopStream(m_stream);  // plays out what it holds: silence
                    m_stopRequested.store(false, std::memory_order_release);
                    m_running = false;
                    dryFrom = {};
                }
            }
            clock.Sleep(wakes, seen, m_running ? clock.Now() + DryLookEvery : NoDeadline);
        }
    }

    void Start() {
        m_running = m_library.StartStream(m_stream) == paNoError;
        if (!m_running) m_fallback.DeviceStopped();
    }

    // A stream the device ended is replaced by a new one; a device that is gone stays gone.
    void Reopen() {
        CloseStream();
        std::string whyNot;
        if (!OpenStream(whyNot)) return;
        m_fallback.DeviceRestarted();
        if (m_queue.HasWork()) Start();
    }

    const PortAudio& m_library;
    ToneQueue& m_queue;
    DeviceFallback& m_fallback;
    PaStream* m_stream = nullptr;
    bool m_initialised = false;
    bool m_running = false;  // control thread only
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_ended{false};
    std::thread m_control;
};

}  // namespace

std::unique_ptr<LiveDevice> OpenPortAudio(ToneQueue& queue, DeviceFallback& fallback,
                                          std::string& whyNot) {
    const PortAudio* library = LoadPortAudio(whyNot);
    if (library == nullptr || !StartsInAChild(*library, whyNot)) return nullptr;
    auto stream = std::make_unique<PortAudioStream>(*library, queue, fallback);
    if (!stream->Open(whyNot)) return nullptr;
    return stream;
}

}  // namespace audio
