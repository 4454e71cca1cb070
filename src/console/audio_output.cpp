#include "console/audio_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "console/file_errors.h"
#include "console/portaudio_stream.h"
#include "console/setup_error.h"
#include "console/signal_watch.h"
#include "console/wav_writer.h"

namespace console {

namespace {

// Nothing is heard from the paced outputs, so their step sets only how often they wake while
// a note plays (note boundaries stay exact to the sample whatever the step): 21 ms keeps a
// long silence from costing the machine anything worth naming.
constexpr std::size_t PacedBufferFrames = 1024;
constexpr std::size_t LongestCaptureReplay = 4096;

// Calls play once every buffer period until stop is set, on a schedule kept from the start.
// While the queue has nothing to play the thread sleeps until a note comes, so a program
// waiting at its menu costs no wake-ups; slept tells how many frames of silence that was.
template <class Play, class Slept>
void PaceBuffers(ToneQueue& queue, const std::atomic<bool>& stop, Play&& play, Slept&& slept) {
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(
        duration<double>(static_cast<double>(PacedBufferFrames) / OutputSampleRate));
    auto next = steady_clock::now();
    while (!stop.load(std::memory_order_acquire)) {
        const std::uint32_t seen = queue.Wakeups();
        if (queue.Drained()) {
            queue.AwaitWakeup(seen);
            // The last block played covered up to next + period; the silence since then is
            // real time, and the note that woke us starts now rather than a period later.
            const auto now = steady_clock::now();
            const auto silence = duration<double>(now - (next + period)).count();
            if (silence > 0) slept(static_cast<std::int64_t>(silence * OutputSampleRate));
            next = now - period;
            continue;
        }
        next += period;
        std::this_thread::sleep_until(next);
        // After a long stall (a suspended machine) the schedule starts again from now.
        if (steady_clock::now() - next > seconds(1)) next = steady_clock::now();
        play();
    }
}

void WriteSilence(WavWriter& wav, std::int64_t frames) {
    static constexpr std::array<float, PacedBufferFrames> Quiet{};
    while (frames > 0) {
        const auto part = std::min<std::int64_t>(frames, PacedBufferFrames);
        wav.Write(std::span<const float>(Quiet.data(), static_cast<std::size_t>(part)));
        frames -= part;
    }
}

// Plays the queue in real time without a device, silently or into a WAV file.
class PacedOutput final : public AudioOutput {
public:
    PacedOutput(std::unique_ptr<WavWriter> wav, std::string note)
        : m_queue(OutputSampleRate), m_wav(std::move(wav)), m_note(std::move(note)) {
        ScopedSignalBlock block;
        m_thread = std::thread([this] { Run(); });
    }

    ~PacedOutput() override {
        m_queue.Flush();
        m_stop.store(true, std::memory_order_release);
        m_queue.Wake();
        m_thread.join();
    }

    ToneQueue& Queue() override { return m_queue; }

    std::string Note() const override {
        if (m_wav && !m_wav->Failure().empty()) return m_wav->Failure();
        return m_note;
    }

private:
    void Run() {
        if (!m_wav) {
            PlayPaced(m_queue, m_stop);
            return;
        }
        std::array<float, PacedBufferFrames> buffer{};
        m_queue.NoteBlockFrames(PacedBufferFrames);  // before the first note can be waited on
        const auto record = [&] {
            m_queue.Render(buffer);
            m_wav->Write(buffer);
        };
        PaceBuffers(m_queue, m_stop, record,
                    [&](std::int64_t frames) { WriteSilence(*m_wav, frames); });
        // What was queued before the end is still part of the recording, to its last note.
        record();
    }

    ToneQueue m_queue;
    std::unique_ptr<WavWriter> m_wav;
    std::string m_note;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

void PlayPaced(ToneQueue& queue, const std::atomic<bool>& stop) {
    queue.NoteBlockFrames(PacedBufferFrames);
    PaceBuffers(queue, stop, [&] { queue.Advance(PacedBufferFrames, nullptr); },
                [](std::int64_t) {});
}

AudioChoice ParseAudioSetting(const char* value) {
    const std::string setting = value == nullptr ? "" : value;
    if (setting.empty() || setting == "auto") return {AudioChoice::Kind::Automatic, {}};
    if (setting == "none") return {AudioChoice::Kind::Silent, {}};
    if (setting.rfind("wav:", 0) == 0 && setting.size() > 4) {
        return {AudioChoice::Kind::Wav, setting.substr(4)};
    }
    throw SetupError{"vekmc1: VEKMC1_AUDIO is '" + Printable(setting) +
                     "'; it must be auto, none or wav:PATH"};
}

std::unique_ptr<AudioOutput> OpenAudio(const AudioChoice& choice) {
    switch (choice.Output) {
    case AudioChoice::Kind::Silent: return std::make_unique<PacedOutput>(nullptr, "");
    case AudioChoice::Kind::Wav:
        return std::make_unique<PacedOutput>(
            std::make_unique<WavWriter>(choice.Path, OutputSampleRate), "");
    case AudioChoice::Kind::Automatic: break;
    }
    std::string whyNot;
    if (auto device = OpenPortAudio(OutputSampleRate, whyNot)) return device;
    return std::make_unique<PacedOutput>(
        nullptr, "vekmc1: there was no sound device (" + whyNot + "), so the program ran silently");
}

StandardErrorCapture::StandardErrorCapture() {
    std::fflush(stderr);
    char name[] = "/tmp/vekmc1-stderr-XXXXXX";
    m_captureDescriptor = ::mkostemp(name, O_CLOEXEC);
    if (m_captureDescriptor < 0) return;
    ::unlink(name);
    m_savedDescriptor = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(m_captureDescriptor, STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() { Finish(); }

std::string StandardErrorCapture::Finish() {
    if (m_captureDescriptor < 0) return {};
    std::fflush(stderr);
    if (m_savedDescriptor >= 0) {
        ::dup2(m_savedDescriptor, STDERR_FILENO);
        ::close(m_savedDescriptor);
        m_savedDescriptor = -1;
    }
    std::string text;
    const off_t size = ::lseek(m_captureDescriptor, 0, SEEK_END);
    const off_t start = size > static_cast<off_t>(LongestCaptureReplay)
                            ? size - static_cast<off_t>(LongestCaptureReplay)
                            : 0;
    text.resize(static_cast<std::size_t>(size - start));
    const ssize_t count = ::pread(m_captureDescriptor, text.data(), text.size(), start);
    text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    ::close(m_captureDescriptor);
    m_captureDescriptor = -1;
    return text;
}

}  // namespace console
