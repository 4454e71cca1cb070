#include "sound_outputs/stderr_capture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace audio {

StandardErrorCapture::StandardErrorCapture() {
    std::fflush(stderr);
    m_captureDescriptor = ::memfd_create("vekmc1-stderr", MFD_CLOEXEC);
    if (m_captureDescriptor < 0) m_captureDescriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (m_captureDescriptor < 0) return;
    m_savedDescriptor = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(m_captureDescriptor, STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture() { Finish(); }

std::string StandardErrorCapture::Finish() {
    if (m_captureDescriptor < 0) return {};
    std::fflush(stderr);
    if (m_savedDescriptor >= 0) {
        ::dup2(m_savedDescriptor, STDERR_FILENO);
        ::close(m_savedDescriptor);
        m_savedDescriptor = -1;
    }
    std::string text;
    const off_t size = ::lseek(m_captureDescriptor, 0, SEEK_END);
    if (size > 0) {
        const off_t start =
            size > static_cast<off_t>(LongestText) ? size - static_cast<off_t>(LongestText) : 0;
        text.resize(static_cast<std::size_t>(size - start));
        const ssize_t count = ::pread(m_captureDescriptor, text.data(), text.size(), start);
        text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    }
    ::close(m_captureDescriptor);
    m_captureDescriptor = -1;
    return text;
}

}  // namespace audio
