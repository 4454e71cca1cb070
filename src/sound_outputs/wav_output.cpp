#include "sound_outputs/wav_output.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>

#include "audio/paced_thread.h"
#include "audio/pacing.h"
#include "sound_outputs/sound_file_writer.h"

namespace audio {

namespace {

void WriteSilence(SoundFileWriter& wav, std::int64_t frames) {
    static constexpr std::array<float, PacedBufferFrames> Quiet{};
    while (frames > 0) {
        const auto part = std::min<std::int64_t>(frames, PacedBufferFrames);
        wav.Write(std::span<const float>(Quiet.data(), static_cast<std::size_t>(part)));
        frames -= part;
    }
}

class WavOutput final : public AudioOutput {
public:
    WavOutput(const std::string& path, const SoundClock& clock)
        : m_queue(OutputSampleRate),
          m_wav(path, OutputSampleRate),
          m_thread(m_queue,
                   [this, &clock](const std::atomic<bool>& stop) { Record(clock, stop); }) {}

    ToneQueue& Queue() override { return m_queue; }
    std::string Note() const override {
        const std::string failure = m_wav.Failure();
        return failure.empty() ? failure : "vekmc1: " + failure;
    }

private:
    void Record(const SoundClock& clock, const std::atomic<bool>& stop) {
        std::array<float, PacedBufferFrames> buffer{};
        m_queue.NoteBlockFrames(PacedBufferFrames);  // before the first note can be waited on
        const auto record = [&] {
            m_queue.Render(buffer);
            m_wav.Write(buffer);
        };
        PaceBuffers(
            m_queue, clock, [&] { return !stop.load(std::memory_order_acquire); }, record,
            [&](std::int64_t frames) { WriteSilence(m_wav, frames); });
        // The stop flushed the queue: one more block records the fall of the tone it cut short,
        // so that the recording ends in silence rather than in the middle of a tone.
        record();
    }

    ToneQueue m_queue;
    SoundFileWriter m_wav;
    PacedThread m_thread;  // last, so that it stops first and the file is then finished
};

}  // namespace

std::unique_ptr<AudioOutput> OpenWavOutput(const std::string& path, const SoundClock& clock) {
    return std::make_unique<WavOutput>(path, clock);
}

}  // namespace audio
