#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace audio {

enum class SoundFormat { Wav, Flac, Ogg, Opus, Mp3 };

// The format that a file name's ending asks for (".wav", ".flac", ".ogg", ".opus", ".mp3", in
// any case); empty for any other ending.
std::optional<SoundFormat> FormatOfName(std::string_view name);
// The endings as a message lists them: ".wav, .flac, .ogg, .opus or .mp3".
std::string_view FormatEndings();
std::string_view EndingOf(SoundFormat format);

// The sample rates that a format's encoder takes; empty when it takes any.
std::span<const int> RatesOf(SoundFormat format);
// The constant bit rates, in kbit/s, that an MP3 stream at the sample rate can have.
struct BitrateRange {
    int Lowest;
    int Highest;
};
BitrateRange Mp3BitratesAt(int sampleRate);

struct SoundFileShape {
    SoundFormat Format = SoundFormat::Wav;
    int SampleRate = 48000;
    std::optional<int> Bitrate;  // kbit/s, constant; MP3 only; empty leaves the encoder's own
};

struct SndFileLibrary;

// A mono sound file written through libsndfile: 16-bit samples where the format keeps them,
// full scale clipped rather than wrapped. The file is finished when the writer goes, on every
// way out.
class SoundFileWriter {
public:
    // A WAV recording at the path, its header kept right as it grows, so even a file cut off
    // by a crash is readable. Raises SetupError when the file cannot be created.
    SoundFileWriter(const std::string& path, int sampleRate);
    // A file of any shape written onto an open descriptor, which stays the caller's; the name
    // is for messages. Every error of the system's is caught, those of the encoder's last
    // frames at the end included, so that a short file is never taken for a whole one. When
    // the encoder cannot start, Failure says so at once.
    SoundFileWriter(int descriptor, const std::string& name, const SoundFileShape& shape);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // One thread writes. False once a write has failed; the cause is kept ("cannot write
    // 'NAME': REASON").
    bool Write(std::span<const float> samples);
    // Ends the file: the encoder's last frames and the header. False when that or any earlier
    // write failed.
    bool Finish();
    // Any thread, while the writing one runs: empty until a write has failed, then why.
    std::string Failure() const;

private:
    struct File;
    void Fail(const std::string& reason);
    bool Failed() const { return m_failed.load(std::memory_order_acquire); }

    std::unique_ptr<File> m_file;
    const SndFileLibrary* m_sf = nullptr;  // the library's entry points, once it is loaded
    std::string m_name;
    std::string m_failure;                        // set once, before m_failed says so
    std::atomic<bool> m_failed{false};            // publishes m_failure to the other threads
    std::optional<std::int64_t> m_wavFramesLeft;  // a written WAV's room, in 16-bit samples
};

}  // namespace audio
