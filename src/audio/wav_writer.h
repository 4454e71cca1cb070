#pragma once

#include <atomic>
#include <memory>
#include <span>
#include <string>

namespace audio {

// A mono 16-bit PCM WAV file, finalised when the writer goes (on every way out).
class WavWriter {
public:
    // Raises SetupError when the file cannot be created.
    WavWriter(const std::string& path, int sampleRate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // One thread writes. False once a write has failed; the reason is kept for the note
    // after exit.
    bool Write(std::span<const float> samples);
    // Any thread, while the writing one runs: empty until a write has failed, then why.
    std::string Failure() const;

private:
    struct File;
    std::unique_ptr<File> m_file;
    std::string m_path;
    std::string m_failure;              // set once, before m_failed says so
    std::atomic<bool> m_failed{false};  // publishes m_failure to the other threads
};

}  // namespace audio
