#include "audio/wav_writer.h"

#include <sndfile.h>

#include "console/printable.h"
#include "console/setup_error.h"

namespace audio {

using console::Printable;
using console::SetupError;

struct WavWriter::File {
    SNDFILE* Handle = nullptr;
};

WavWriter::WavWriter(const std::string& path, int sampleRate)
    : m_file(std::make_unique<File>()), m_path(path) {
    SF_INFO format{};
    format.samplerate = sampleRate;
    format.channels = 1;
    format.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file->Handle = ::sf_open(path.c_str(), SFM_WRITE, &format);
    if (m_file->Handle == nullptr) {
        throw SetupError{"vekmc1: cannot write the WAV file '" + Printable(path) +
                         "': " + ::sf_strerror(nullptr)};
    }
    ::sf_command(m_file->Handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Keep the header right as the file grows, so even a file cut off by a crash is readable.
    ::sf_command(m_file->Handle, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() {
    if (m_file->Handle != nullptr) ::sf_close(m_file->Handle);
}

bool WavWriter::Write(std::span<const float> samples) {
    if (m_failed.load(std::memory_order_relaxed)) return false;
    const auto count = static_cast<sf_count_t>(samples.size());
    if (::sf_writef_float(m_file->Handle, samples.data(), count) != count) {
        m_failure = "vekmc1: the WAV file '" + Printable(m_path) +
                    "' could not be written completely: " + ::sf_strerror(m_file->Handle);
        m_failed.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

std::string WavWriter::Failure() const {
    return m_failed.load(std::memory_order_acquire) ? m_failure : std::string{};
}

}  // namespace audio
