// The text-file line reader against a plain model of the line rules. A first byte of 0xFF
// pads the file so that its rest (after the second byte, the offset) straddles the reader's
// buffer boundary; any other first byte is dropped.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/program_error.h"
#include "console/text_file.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

void Check(bool condition) {
    if (!condition) std::abort();
}

// A line ends at a carriage return, which takes a line feed after it (NUL bytes between
// them dropped); a line feed not after a carriage return is text, and so is a carriage return
// right after such a line feed; NUL bytes are dropped; Ctrl-Z ends the text.
std::vector<std::string> ModelLines(std::string text) {
    text = text.substr(0, text.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t position = 0;
    if (text.empty()) return lines;
    do {
        std::string line;
        bool afterLineFeed = false;
        while (position < text.size()) {
            const char byte = text[position++];
            if (byte == '\0') continue;
            if (byte == '\r' && !afterLineFeed) {
                while (position < text.size() && text[position] == '\0') ++position;
                if (position < text.size() && text[position] == '\n') ++position;
                break;
            }
            afterLineFeed = byte == '\n';
            line += byte;
        }
        lines.push_back(line);
    } while (position < text.size());
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text;
    std::size_t start = 1;
    if (data[0] == 0xFF && size >= 2) {
        text.assign(console::TextFile::BufferSize - 1 - data[1], 'x');
        start = 2;
    }
    text.append(reinterpret_cast<const char*>(data) + start, size - start);

    const int descriptor = ::memfd_create("text", MFD_CLOEXEC);
    Check(descriptor >= 0);
    Check(::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    const std::vector<std::string> expected = ModelLines(text);

    FakeClock clock;
    FakeKeys keys;
    FakeTone tone;
    ScopedConsole console{clock, keys, tone};
    std::vector<std::string> lines;
    try {
        console::TextFile file(name);
        do {
            file.BeginLine();
            std::string line;
            while (const auto character = file.NextCharacter()) {
                line += static_cast<char>(*character);
            }
            lines.push_back(line);
        } while (file.DataLeft());
    } catch (const console::ProgramError& error) {
        // Only an empty text has no first line.
        Check(error.Number == console::InputPastEnd && expected.empty() && lines.empty());
    }
    ::close(descriptor);
    Check(lines == expected);
    return 0;
}
