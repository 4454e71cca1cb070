#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace console {

// A text file read by the line rules: a line ends at a carriage return, and a line feed right
// after it belongs to that end; any other line feed is part of the line, and so is a carriage
// return right after such a line feed; NUL bytes are dropped; the text ends at the physical
// end or at the first Ctrl-Z. Lines are handed out a character at a time, so memory stays
// bounded however long a line is, and every refill of the buffer is a step of its own.
class TextFile {
public:
    static constexpr std::size_t BufferSize = 64 * 1024;
    static constexpr std::uint64_t NothingBeforePause = 256 * 1024;

    // Fails with error 53 when no file has that name, and with another number otherwise.
    explicit TextFile(const std::string& name);
    // The program's standard input, read by the same rules and left open at the end.
    static TextFile StandardInput();
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Starts the next line; fails with input past end when nothing at all is left.
    void BeginLine();
    // The next character of the current line, or nothing at its end.
    std::optional<unsigned char> NextCharacter();
    // Whether any data is left before the end of the text.
    bool DataLeft();
    // Called, as a step of its own, each time NothingBeforePause bytes have been read with
    // nothing to hand out (NUL bytes, which are dropped: /dev/zero gives them without end), so
    // that the reader can give the screen its turn; by default nothing is called.
    void WhenNothingComes(std::function<void()> pause) { m_pause = std::move(pause); }

    // How far the reading has come, for a progress report: the bytes taken so far, and the
    // file's size when it has a known one (a regular file).
    std::uint64_t BytesTaken() const { return m_bytesRead - (m_filled - m_position); }
    std::optional<std::uint64_t> Size() const { return m_size; }

private:
    TextFile(int descriptor, std::string name);
    int PeekByte();  // -1 at the end of the text
    void Refill();
    void WaitForData();

    std::string m_name;
    int m_descriptor = -1;
    bool m_owned = true;
    std::optional<std::uint64_t> m_size;
    std::uint64_t m_bytesRead = 0;
    std::array<unsigned char, BufferSize> m_buffer{};
    std::size_t m_position = 0;
    std::size_t m_filled = 0;
    bool m_physicalEnd = false;
    bool m_lineOpen = false;
    bool m_afterOrdinaryLineFeed = false;
    std::function<void()> m_pause;
    std::uint64_t m_readWithNothing = 0;
};

}  // namespace console
