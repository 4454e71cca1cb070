#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "console/tone_queue.h"

namespace console {

inline constexpr int OutputSampleRate = 48000;

struct AudioChoice {
    enum class Kind { Automatic, Silent, Wav };
    Kind Output = Kind::Automatic;
    std::string Path;  // for Wav
};

// VEKMC1_AUDIO: unset, empty or "auto"; "none"; "wav:PATH". Raises SetupError otherwise.
AudioChoice ParseAudioSetting(const char* value);

// Whatever plays the tone queue: the sound device, or a thread paced by the system clock that
// plays it silently or into a WAV file. Stops the sound and finalises its file when it goes.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual ToneQueue& Queue() = 0;
    // What to say on standard error once the program has ended; empty when nothing.
    virtual std::string Note() const { return {}; }
};

// Plays the queue silently in real time until stop is set: every buffer period it consumes
// one buffer's worth, on a schedule kept from the start, so the pace does not drift, and it
// sleeps while the queue is empty. For the silent output, and for a device that failed during
// the run.
void PlayPaced(ToneQueue& queue, const std::atomic<bool>& stop);

// Raises SetupError when a WAV file cannot be created. Automatic falls back to a silent,
// paced output (with a note) when no sound device can be opened.
std::unique_ptr<AudioOutput> OpenAudio(const AudioChoice& choice);

// Sends standard error to a private file for as long as it lives, so nothing a sound library
// prints can reach the screen; what was said is kept.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture (standard error is itself again) and gives what was said.
    std::string Finish();

private:
    int m_savedDescriptor = -1;
    int m_captureDescriptor = -1;
};

}  // namespace console
