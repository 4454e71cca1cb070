#pragma once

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

    // False once a write has failed; the reason is kept for the note after exit.
    bool Write(std::span<const float> samples);
    const std::string& Failure() const { return m_failure; }

private:
    struct File;
    std::unique_ptr<File> m_file;
    std::string m_path;
    std::string m_failure;
};

}  // namespace audio
