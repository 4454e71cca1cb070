#include "sound_outputs/sound_file_writer.h"

// The one file that speaks to libsndfile.
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "console/printable.h"
#include "console/regular_file.h"
#include "console/setup_error.h"
#include "sound_outputs/loaded_library.h"

namespace audio {

using console::Printable;

namespace {

struct FormatEntry {
    std::string_view Ending;
    SoundFormat Format;
    int Code;
};

constexpr std::array<FormatEntry, 5> Formats = {{
    {".wav", SoundFormat::Wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {".flac", SoundFormat::Flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {".ogg", SoundFormat::Ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {".opus", SoundFormat::Opus, SF_FORMAT_OGG | SF_FORMAT_OPUS},
    {".mp3", SoundFormat::Mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
}};

constexpr std::array<int, 5> OpusRates = {8000, 12000, 16000, 24000, 48000};
constexpr std::array<int, 9> Mp3Rates = {8000,  11025, 12000, 16000, 22050,
                                         24000, 32000, 44100, 48000};

const FormatEntry& EntryOf(SoundFormat format) {
    return *std::find_if(Formats.begin(), Formats.end(),
                         [&](const FormatEntry& entry) { return entry.Format == format; });
}

// What the system's writes are collected in before they go out: libsndfile hands over a few
// kilobytes at a time, and an hour of audio is hundreds of megabytes.
constexpr std::size_t PendingLimit = 256 * 1024;

// A WAV file counts its bytes in 32 bits; past that libsndfile would write on with a size
// that has wrapped round, and the file would read as a short one. Room is kept for the header.
constexpr std::int64_t WavLongest = (std::int64_t{0xFFFFFFFF} - 4096) / 2;

// libsndfile turns a compression level from 0 to 1 into a constant MP3 bit rate by
// Highest - level * (Highest - Lowest), truncated; half a kbit/s of margin makes the
// truncation land on the rate asked for.
double Mp3CompressionFor(int sampleRate, int kbitPerSecond) {
    const BitrateRange range = Mp3BitratesAt(sampleRate);
    const double level = (range.Highest - kbitPerSecond - 0.5) / (range.Highest - range.Lowest);
    return std::clamp(level, 0.0, 1.0);
}

}  // namespace

std::optional<SoundFormat> FormatOfName(std::string_view name) {
    for (const FormatEntry& entry : Formats) {
        if (name.size() <= entry.Ending.size()) continue;
        const std::string_view ending = name.substr(name.size() - entry.Ending.size());
        if (std::equal(ending.begin(), ending.end(), entry.Ending.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return entry.Format;
        }
    }
    return std::nullopt;
}

std::string_view FormatEndings() { return ".wav, .flac, .ogg, .opus or .mp3"; }

std::string_view EndingOf(SoundFormat format) { return EntryOf(format).Ending; }

std::span<const int> RatesOf(SoundFormat format) {
    switch (format) {
    case SoundFormat::Opus: return OpusRates;
    case SoundFormat::Mp3: return Mp3Rates;
    default: return {};
    }
}

// MPEG-1 streams carry 32 kHz and up, MPEG-2 16 to 24 kHz, MPEG-2.5 the rates below.
BitrateRange Mp3BitratesAt(int sampleRate) {
    if (sampleRate >= 32000) return {32, 320};
    if (sampleRate >= 16000) return {8, 160};
    return {8, 64};
}

struct SoundFileWriter::File {
    SNDFILE* Handle = nullptr;
    int Descriptor = -1;  // -1: libsndfile opened the path itself
    std::vector<unsigned char> Pending;
    off_t Offset = 0;     // the descriptor's, with nothing pending
    int SystemError = 0;  // the first one

    bool Flush() {
        std::size_t done = 0;
        while (SystemError == 0 && done < Pending.size()) {
            const ssize_t count = ::write(Descriptor, Pending.data() + done, Pending.size() - done);
            if (count > 0) {
                done += static_cast<std::size_t>(count);
                Offset += count;
            } else if (count < 0 && errno != EINTR) {
                SystemError = errno;
            }
        }
        Pending.clear();
        return SystemError == 0;
    }

    static File& Of(void* user) { return *static_cast<File*>(user); }

    static sf_count_t Length(void* user) {
        File& file = Of(user);
        struct stat status {};
        if (!file.Flush() || ::fstat(file.Descriptor, &status) != 0) return -1;
        return status.st_size;
    }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        File& file = Of(user);
        if (!file.Flush()) return -1;
        const off_t position = ::lseek(file.Descriptor, offset, whence);
        if (position >= 0) file.Offset = position;
        return position;
    }
    static sf_count_t Read(void* pointer, sf_count_t count, void* user) {
        File& file = Of(user);
        if (!file.Flush()) return 0;
        const ssize_t got = ::read(file.Descriptor, pointer, static_cast<std::size_t>(count));
        if (got <= 0) return 0;
        file.Offset += got;
        return got;
    }
    static sf_count_t Write(const void* pointer, sf_count_t count, void* user) {
        File& file = Of(user);
        if (file.SystemError != 0) return 0;
        const auto* bytes = static_cast<const unsigned char*>(pointer);
        file.Pending.insert(file.Pending.end(), bytes, bytes + count);
        if (file.Pending.size() >= PendingLimit && !file.Flush()) return 0;
        return count;
    }
    static sf_count_t Tell(void* user) {
        const File& file = Of(user);
        return file.Offset + static_cast<sf_count_t>(file.Pending.size());
    }
};

// libsndfile and its encoders (FLAC, Vorbis, Opus, LAME, mpg123) are loaded only when a sound
// file is written: a session that records nothing does not carry their memory or their start.
struct SndFileLibrary {
    decltype(&sf_open_fd) OpenDescriptor;
    decltype(&sf_open_virtual) OpenVirtual;
    decltype(&sf_command) Command;
    decltype(&sf_writef_float) WriteFloat;
    decltype(&sf_close) Close;
    decltype(&sf_strerror) ErrorText;
    decltype(&sf_error_number) ErrorNumberText;
};

namespace {

constexpr std::array<EntryPoint<SndFileLibrary>, 7> SndFileEntryPoints = {{
    {"sf_open_fd", Bind<&SndFileLibrary::OpenDescriptor>},
    {"sf_open_virtual", Bind<&SndFileLibrary::OpenVirtual>},
    {"sf_command", Bind<&SndFileLibrary::Command>},
    {"sf_writef_float", Bind<&SndFileLibrary::WriteFloat>},
    {"sf_close", Bind<&SndFileLibrary::Close>},
    {"sf_strerror", Bind<&SndFileLibrary::ErrorText>},
    {"sf_error_number", Bind<&SndFileLibrary::ErrorNumberText>},
}};

// Null, with whyNot set, when the library is missing.
const SndFileLibrary* LoadSndFile(std::string& whyNot) {
    return LoadLibraryOnce("libsndfile.so.1", "libsndfile", SndFileEntryPoints, whyNot);
}

void Prepare(const SndFileLibrary& sf, SNDFILE* handle) {
    sf.Command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

}  // namespace

SoundFileWriter::SoundFileWriter(const std::string& path, int sampleRate)
    : m_file(std::make_unique<File>()), m_name(path) {
    SF_INFO format{};
    format.samplerate = sampleRate;
    format.channels = 1;
    format.format = EntryOf(SoundFormat::Wav).Code;
    std::string whyNot;
    m_sf = LoadSndFile(whyNot);
    // Opened here rather than by the library, so that the open never waits and a pipe or a
    // device is refused; the library owns the descriptor from then on.
    const int descriptor = m_sf != nullptr ? console::OpenRegularFileForWriting(path, whyNot) : -1;
    if (descriptor >= 0) {
        m_file->Handle = m_sf->OpenDescriptor(descriptor, SFM_WRITE, &format, SF_TRUE);
        if (m_file->Handle == nullptr) whyNot = m_sf->ErrorText(nullptr);
    }
    if (m_file->Handle == nullptr) {
        throw console::SetupError{"vekmc1: cannot write the WAV file '" + Printable(path) +
                                  "': " + whyNot};
    }
    Prepare(*m_sf, m_file->Handle);
    m_sf->Command(m_file->Handle, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

SoundFileWriter::SoundFileWriter(int descriptor, const std::string& name,
                                 const SoundFileShape& shape)
    : m_file(std::make_unique<File>()), m_name(name) {
    m_file->Descriptor = descriptor;
    m_file->Offset = ::lseek(descriptor, 0, SEEK_CUR);
    m_file->Pending.reserve(PendingLimit + 64 * 1024);
    SF_VIRTUAL_IO io{&File::Length, &File::Seek, &File::Read, &File::Write, &File::Tell};
    SF_INFO format{};
    format.samplerate = shape.SampleRate;
    format.channels = 1;
    format.format = EntryOf(shape.Format).Code;
    std::string whyNot;
    m_sf = LoadSndFile(whyNot);
    if (m_sf == nullptr) {
        Fail(whyNot);
        return;
    }
    m_file->Handle = m_sf->OpenVirtual(&io, SFM_WRITE, &format, m_file.get());
    if (m_file->Handle == nullptr) {
        Fail(m_sf->ErrorText(nullptr));
        return;
    }
    Prepare(*m_sf, m_file->Handle);
    if (shape.Format == SoundFormat::Wav) m_wavFramesLeft = WavLongest;
    if (shape.Format == SoundFormat::Mp3 && shape.Bitrate) {
        // The level first: setting the mode applies the level again, and fails while none is set.
        double level = Mp3CompressionFor(shape.SampleRate, *shape.Bitrate);
        int mode = SF_BITRATE_MODE_CONSTANT;
        if (m_sf->Command(m_file->Handle, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) !=
                SF_TRUE ||
            m_sf->Command(m_file->Handle, SFC_SET_BITRATE_MODE, &mode, sizeof mode) != SF_TRUE) {
            Fail("the encoder does not take " + std::to_string(*shape.Bitrate) + " kbit/s");
        }
    }
}

SoundFileWriter::~SoundFileWriter() {
    if (m_file->Handle != nullptr) m_sf->Close(m_file->Handle);
}

void SoundFileWriter::Fail(const std::string& reason) {
    if (Failed()) return;
    if (m_file->Descriptor < 0) {
        m_failure =
            "the WAV file '" + Printable(m_name) + "' could not be written completely: " + reason;
    } else {
        m_failure = "cannot write '" + Printable(m_name) + "': " + reason;
    }
    m_failed.store(true, std::memory_order_release);
}

std::string SoundFileWriter::Failure() const { return Failed() ? m_failure : std::string{}; }

bool SoundFileWriter::Write(std::span<const float> samples) {
    if (Failed()) return false;
    const auto count = static_cast<sf_count_t>(samples.size());
    if (m_wavFramesLeft) {
        if (count > *m_wavFramesLeft) {
            Fail("a WAV file ends at 4 GiB of samples; a .flac file holds more");
            return false;
        }
        *m_wavFramesLeft -= count;
    }
    if (m_sf->WriteFloat(m_file->Handle, samples.data(), count) != count ||
        m_file->SystemError != 0) {
        Fail(m_file->SystemError != 0 ? std::strerror(m_file->SystemError)
                                      : m_sf->ErrorText(m_file->Handle));
        return false;
    }
    return true;
}

bool SoundFileWriter::Finish() {
    if (m_file->Handle != nullptr) {
        const int closed = m_sf->Close(m_file->Handle);
        m_file->Handle = nullptr;
        if (m_file->Descriptor >= 0) m_file->Flush();
        if (m_file->SystemError != 0) {
            Fail(std::strerror(m_file->SystemError));
        } else if (closed != 0) {
            Fail(m_sf->ErrorNumberText(closed));
        }
    }
    return !Failed();
}

}  // namespace audio
