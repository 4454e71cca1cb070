#include "audio/paced_output.h"

#include <atomic>
#include <thread>

#include "audio/pacing.h"
#include "audio/signal_block.h"

namespace audio {

namespace {

class SilentOutput final : public AudioOutput {
public:
    SilentOutput(std::string note, const SoundClock& clock)
        : m_queue(OutputSampleRate), m_note(std::move(note)) {
        ScopedSignalBlock block;
        m_thread = std::thread([this, &clock] { PlayPaced(m_queue, clock, m_stop); });
    }

    ~SilentOutput() override {
        m_queue.Flush();
        m_stop.store(true, std::memory_order_release);
        m_queue.Wake();
        m_thread.join();
    }

    ToneQueue& Queue() override { return m_queue; }
    std::string Note() const override { return m_note; }

private:
    ToneQueue m_queue;
    std::string m_note;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSilentOutput(std::string note, const SoundClock& clock) {
    return std::make_unique<SilentOutput>(std::move(note), clock);
}

}  // namespace audio
