#include "console/text_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "console/code_page.h"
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

TextFile::TextFile(const std::string& name, TextReading reading)
    : m_name(name), m_reading(reading) {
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
    m_awaitingWriter = reading.AwaitWriter && S_ISFIFO(status.st_mode);
    StepBoundary();
}

TextFile::TextFile(int descriptor, std::string name, TextReading reading)
    : m_name(std::move(name)), m_reading(reading), m_descriptor(descriptor), m_owned(false) {
    struct stat status {};
    if (::fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t position = ::lseek(m_descriptor, 0, SEEK_CUR);
        m_size = static_cast<std::uint64_t>(status.st_size - std::max<off_t>(position, 0));
    }
}

TextFile TextFile::StandardInput(TextReading reading) {
    return TextFile(STDIN_FILENO, "standard input", reading);
}

TextFile::~TextFile() {
    if (m_descriptor >= 0 && m_owned) ::close(m_descriptor);
}

void TextFile::Refill() {
    StepBoundary();
    if (m_awaitingWriter) AwaitWriter();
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

// Opened without blocking, a named pipe reads as ended for as long as no writer has come. One
// that came shows as data, or as a hang-up when it left without writing.
void TextFile::AwaitWriter() {
    for (;;) {
        pollfd pipe{m_descriptor, POLLIN, 0};
        if (::poll(&pipe, 1, 0) > 0) break;
        WaitForData();
    }
    m_awaitingWriter = false;
}

// The lead byte is taken; the rest of its sequence follows, each byte in the range the
// encoding allows after the one before (so no overlong form or surrogate is one character).
unsigned char TextFile::TakeUtf8Character(unsigned char lead) {
    int length = 0;
    char32_t value = 0;
    int lowest = 0x80;
    int highest = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0) lowest = 0xA0;
        if (lead == 0xED) highest = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0) lowest = 0x90;
        if (lead == 0xF4) highest = 0x8F;
    } else {
        return lead;  // a byte no sequence starts with
    }
    for (int taken = 1; taken < length; ++taken) {
        const int next = PeekByte();
        if (next < lowest || next > highest) return lead;  // broken off: what came is one
        ++m_position;
        value = value << 6 | (static_cast<unsigned>(next) & 0x3Fu);
        lowest = 0x80;
        highest = 0xBF;
    }
    return CodePageByte(value).value_or(lead);
}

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
        if (m_reading.Utf8 && byte >= 0x80) return TakeUtf8Character(byte);
        return byte;
    }
    return std::nullopt;
}

}  // namespace console
