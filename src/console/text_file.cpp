#include "console/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "console/console.h"
#include "console/file_errors.h"
#include "console/program_error.h"

namespace console {

namespace {
constexpr unsigned char Nul = 0;
constexpr unsigned char LineFeed = 10;
constexpr unsigned char CarriageReturn = 13;
constexpr unsigned char EndOfText = 26;  // Ctrl-Z
}  // namespace

TextFile::TextFile(const std::string& name) : m_name(name) {
    StepBoundary();
    if (name.empty()) Fail(FileNotFound, "no file name was given");
    // Not blocking, so a named pipe without a writer cannot hang the open.
    m_descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_descriptor < 0) {
        const int error = errno;
        Fail(ErrorNumberForOpen(error, name), Cause("cannot open", name, error));
    }
    struct stat status {};
    if (::fstat(m_descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(std::exchange(m_descriptor, -1));
        Fail(PathFileAccessError, Cause("cannot read", name, error));
    }
    if (S_ISREG(status.st_mode)) {
        ::fcntl(m_descriptor, F_SETFL, ::fcntl(m_descriptor, F_GETFL) & ~O_NONBLOCK);
        m_size = static_cast<std::uint64_t>(status.st_size);
    }
    StepBoundary();
}

TextFile::TextFile(int descriptor, std::string name)
    : m_name(std::move(name)), m_descriptor(descriptor), m_owned(false) {
    struct stat status {};
    if (::fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t position = ::lseek(m_descriptor, 0, SEEK_CUR);
        m_size = static_cast<std::uint64_t>(status.st_size - std::max<off_t>(position, 0));
    }
}

TextFile TextFile::StandardInput() { return TextFile(STDIN_FILENO, "standard input"); }

TextFile::~TextFile() {
    if (m_descriptor >= 0 && m_owned) ::close(m_descriptor);
}

void TextFile::Refill() {
    StepBoundary();
    for (;;) {
        const ssize_t count = ::read(m_descriptor, m_buffer.data(), m_buffer.size());
        if (count > 0) {
            m_position = 0;
            m_filled = static_cast<std::size_t>(count);
            m_bytesRead += m_filled;
            m_readWithNothing += m_filled;
            break;
        }
        if (count == 0) {
            m_physicalEnd = true;
            break;
        }
        if (errno == EINTR) {
            StepBoundary();
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            WaitForData();
        } else {
            const int error = errno;
            Fail(DeviceIoError, Cause("cannot read", m_name, error));
        }
    }
    StepBoundary();
}

// What has been drawn so far, the page head among it, shows while the data is awaited.
void TextFile::WaitForData() { AwaitData(m_descriptor); }

int TextFile::PeekByte() {
    while (m_position == m_filled) {
        if (m_physicalEnd) return -1;
        Refill();
        if (m_pause && m_readWithNothing >= NothingBeforePause) {
            m_readWithNothing = 0;
            m_pause();
        }
    }
    const unsigned char byte = m_buffer[m_position];
    return byte == EndOfText ? -1 : byte;
}

bool TextFile::DataLeft() { return PeekByte() >= 0; }

void TextFile::BeginLine() {
    if (PeekByte() < 0) Fail(InputPastEnd, Cause("no more text in", m_name, 0));
    m_lineOpen = true;
    m_afterOrdinaryLineFeed = false;
}

std::optional<unsigned char> TextFile::NextCharacter() {
    while (m_lineOpen) {
        const int next = PeekByte();
        if (next < 0) {
            m_lineOpen = false;
            break;
        }
        ++m_position;
        const auto byte = static_cast<unsigned char>(next);
        if (byte == Nul) continue;
        if (byte == CarriageReturn && !m_afterOrdinaryLineFeed) {
            m_lineOpen = false;
            // Dropped NUL bytes do not part the line feed from its carriage return.
            while (PeekByte() == Nul) ++m_position;
            if (PeekByte() == LineFeed) ++m_position;
            break;
        }
        m_afterOrdinaryLineFeed = byte == LineFeed;
        m_readWithNothing = 0;
        return byte;
    }
    return std::nullopt;
}

}  // namespace console
