#include "audio/paced_output.h"

#include <utility>

#include "audio/paced_thread.h"
#include "audio/pacing.h"

namespace audio {

namespace {

class SilentOutput final : public AudioOutput {
public:
    SilentOutput(std::string note, const SoundClock& clock)
        : m_queue(OutputSampleRate),
          m_note(std::move(note)),
          m_thread(m_queue, [this, &clock](const std::atomic<bool>& stop) {
              PlayPaced(m_queue, clock, stop);
          }) {}

    ToneQueue& Queue() override { return m_queue; }
    std::string Note() const override { return m_note; }

private:
    ToneQueue m_queue;
    std::string m_note;
    PacedThread m_thread;  // last, so that it stops first
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSilentOutput(std::string note, const SoundClock& clock) {
    return std::make_unique<SilentOutput>(std::move(note), clock);
}

}  // namespace audio
