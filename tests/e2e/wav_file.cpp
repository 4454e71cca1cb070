#include "e2e/wav_file.h"

#include <sndfile.h>

#include <cstdint>
#include <cstring>

#include "e2e/tmux_session.h"

namespace e2e {

namespace {

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

}  // namespace

testing::AssertionResult IsCompleteWav(const std::filesystem::path& path, WavContents* contents) {
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 44)
        return testing::AssertionFailure() << path << " holds only " << bytes.size() << " bytes";
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return testing::AssertionFailure() << path << " is not a RIFF WAVE file";
    }
    if (LittleEndian32(bytes, 4) != bytes.size() - 8) {
        return testing::AssertionFailure()
               << "the RIFF size " << LittleEndian32(bytes, 4) << " does not match the "
               << bytes.size() << "-byte file";
    }
    bool dataFound = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = LittleEndian32(bytes, at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            if (at + 8 + size != bytes.size()) {
                return testing::AssertionFailure()
                       << "the data chunk's size " << size << " does not reach the file's end";
            }
            dataFound = true;
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (!dataFound) return testing::AssertionFailure() << "no data chunk in " << path;

    SF_INFO info{};
    SNDFILE* file = ::sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        return testing::AssertionFailure()
               << "libsndfile cannot read " << path << ": " << ::sf_strerror(nullptr);
    std::vector<double> frames(static_cast<std::size_t>(info.frames) *
                               static_cast<std::size_t>(info.channels));
    const sf_count_t read = ::sf_readf_double(file, frames.data(), info.frames);
    ::sf_close(file);
    if (read != info.frames)
        return testing::AssertionFailure() << "read " << read << " of " << info.frames << " frames";
    if (contents != nullptr) {
        contents->SampleRate = info.samplerate;
        contents->Channels = info.channels;
        contents->Format = info.format;
        contents->Samples.clear();
        for (std::size_t k = 0; k < frames.size(); k += static_cast<std::size_t>(info.channels)) {
            contents->Samples.push_back(frames[k]);
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace e2e
