#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/descriptor.h"
#include "console/program_error.h"
#include "console/text_file.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;

class TextFileTest : public ProgramTest {
protected:
    TemporaryFolder folder{"text_file_test."};

    std::string Make(const std::string& name, const std::string& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Reads the way the file reader does: a line first, then a test for data left.
    static std::vector<std::string> ReadLines(const std::string& path,
                                              console::TextReading reading = {}) {
        console::TextFile file(path, reading);
        std::vector<std::string> lines;
        do {
            file.BeginLine();
            std::string line;
            while (const auto character = file.NextCharacter()) {
                line += static_cast<char>(*character);
            }
            lines.push_back(line);
        } while (file.DataLeft());
        return lines;
    }

    static int OpenError(const std::string& path) {
        try {
            console::TextFile file(path);
        } catch (const console::ProgramError& error) {
            return error.Number;
        }
        return 0;
    }
};

using Lines = std::vector<std::string>;

TEST_F(TextFileTest, LineRules) {
    struct Case {
        const char* Name;
        std::string Bytes;
        Lines Expected;
    };
    const Case cases[] = {
        {"carriage returns", "AB\rC\r", {"AB", "C"}},
        {"carriage return and line feed", "AB\r\nC\r\n", {"AB", "C"}},
        {"empty lines", "AB\r\r\n\rC\r", {"AB", "", "", "C"}},
        {"a lone line feed is kept", "A\nB\r", {"A\nB"}},
        {"a line feed at the start is kept", "\nA\r", {"\nA"}},
        {"line feed then carriage return is kept", "A\n\rB\r", {"A\n\rB"}},
        {"the next carriage return ends it", "A\n\r\rB\r", {"A\n\r", "B"}},
        {"two line feeds after the end", "A\r\n\nB\r", {"A", "\nB"}},
        {"NUL bytes are dropped", std::string("A\0B\r\0C\0\r", 9), {"AB", "C"}},
        {"NUL between carriage return and line feed", std::string("A\r\0\nB", 5), {"A", "B"}},
        {"a line of NUL bytes is empty", std::string("\0\0\0", 3), {""}},
        {"Ctrl-Z ends the text",
         "AB\x1a"
         "CD\r",
         {"AB"}},
        {"Ctrl-Z after a line end",
         "AB\r\x1a"
         "CD\r",
         {"AB"}},
        {"Ctrl-Z inside a line end", "AB\r\x1a\n", {"AB"}},
        {"a last line without an end", "AB\rCD", {"AB", "CD"}},
        {"one line end", "\r", {""}},
        {"eight-bit bytes are kept", "\xcd\xff\x80\r", {"\xcd\xff\x80"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(ReadLines(Make("case.txt", test.Bytes)), test.Expected);
    }
}

// Read as UTF-8, a sequence is one character: its code page byte, or its first byte where
// the code page has none; what does not make a sequence is a character a piece.
TEST_F(TextFileTest, Utf8SequencesAreOneCharacterEach) {
    struct Case {
        const char* Name;
        std::string Bytes;
        Lines Expected;
    };
    const std::string split(console::TextFile::BufferSize - 1, 'x');
    const Case cases[] = {
        {"in the code page", "\u00e9t\u00e9\r\n", {"\x82t\x82"}},
        {"not in the code page", "\u20ac\U0001F600\r", {"\xe2\xf0"}},
        {"broken off by ASCII", "\xe2\x82Z\r", {"\xe2Z"}},
        {"broken off by a line end", "\xc3\r\xa9\r", {"\xc3", "\xa9"}},
        {"a byte of another encoding", "caf\xe9\r", {"caf\xe9"}},
        {"an overlong form", "\xc0\xaf\xe0\x80\xaf\r", {"\xc0\xaf\xe0\x80\xaf"}},
        {"a surrogate", "\xed\xa0\x80\r", {"\xed\xa0\x80"}},
        {"past the last character", "\xf4\x90\x80\x80\r", {"\xf4\x90\x80\x80"}},
        {"across the buffer's edge", split + "\u00e9\r", {split + "\x82"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(ReadLines(Make("utf8.txt", test.Bytes), {.Utf8 = true}), test.Expected);
    }
    EXPECT_EQ(ReadLines(Make("bytes.txt", "\u00e9\r")), Lines{"\xc3\xa9"});  // the file reader's
}

TEST_F(TextFileTest, NoDataAtAllFailsAtTheFirstRead) {
    for (const std::string& bytes : {std::string(), std::string("\x1a"
                                                                "AB\r")}) {
        SCOPED_TRACE(bytes.size());
        console::TextFile file(Make("empty.txt", bytes));
        EXPECT_FALSE(file.DataLeft());
        try {
            file.BeginLine();
            ADD_FAILURE() << "the read did not fail";
        } catch (const console::ProgramError& error) {
            EXPECT_EQ(error.Number, console::InputPastEnd);
        }
    }
}

TEST_F(TextFileTest, LinesLongerThanTheBuffer) {
    const std::size_t size = console::TextFile::BufferSize;
    struct Case {
        const char* Name;
        std::string Bytes;
        Lines Expected;
    };
    const std::string full(size - 1, 'x');
    const Case cases[] = {
        // The line end's two bytes fall into two reads.
        {"carriage return and line feed split", full + "\r\nY", {full, "Y"}},
        {"line feed and carriage return split", full + "\n\rZ\r", {full + "\n\rZ"}},
        {"a line of three buffers",
         std::string(3 * size + 7, 'q') + "\r\n",
         {std::string(3 * size + 7, 'q')}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(ReadLines(Make("long.txt", test.Bytes)), test.Expected);
    }
}

int g_boundaries = 0;
struct Abandoned {};

TEST_F(TextFileTest, EndlessNulBytesStillPassStepBoundaries) {
    // What F9 does: the step hook unwinds out of the read.
    g_boundaries = 0;
    console::SetStepHook([] {
        if (++g_boundaries > 20) throw Abandoned{};
    });
    bool abandoned = false;
    try {
        console::TextFile file("/dev/zero");
        file.BeginLine();
        file.NextCharacter();
    } catch (const Abandoned&) {
        abandoned = true;
    }
    console::SetStepHook(nullptr);
    EXPECT_TRUE(abandoned);
}

// Once, a render of a named pipe ended at once with "no text" when the writer came after the
// open: opened without blocking, a pipe with no writer reads as ended. Asked to, the read now
// waits for the writer, as cat does; by default the file reader still ends there.
TEST_F(TextFileTest, APipeWhoseWriterComesLaterIsAwaitedWhenAsked) {
    const std::string path = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    int writes = 0;
    console.WhenPresented([&](const console::Screen&) {
        if (writes++ > 0) return;  // the writer comes once the read has begun to wait
        console::Descriptor writer(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_GE(writer.Get(), 0);
        ASSERT_EQ(::write(writer.Get(), "SOS\r\n", 5), 5);
    });
    console::TextFile file(path, {.AwaitWriter = true});
    ASSERT_TRUE(file.DataLeft());
    file.BeginLine();
    std::string line;
    while (const auto character = file.NextCharacter()) line += static_cast<char>(*character);
    EXPECT_EQ(line, "SOS");
    EXPECT_FALSE(file.DataLeft());
    EXPECT_EQ(writes, 1);

    console::TextFile fileReaders(path);
    EXPECT_FALSE(fileReaders.DataLeft());
}

TEST_F(TextFileTest, OpenFailures) {
    Make("plain.txt", "A\r");
    std::filesystem::create_directory(folder / "sub");
    struct Case {
        std::string Name;
        bool NotFound;  // error 53, or some other number
    };
    const Case cases[] = {
        {(folder / "missing.txt").string(), true},
        {"", true},
        {(folder / "nofolder" / "file.txt").string(), false},
        {(folder / "sub").string(), false},
        {(folder / "plain.txt" / "file.txt").string(), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const int error = OpenError(test.Name);
        if (test.NotFound) {
            EXPECT_EQ(error, console::FileNotFound);
        } else {
            EXPECT_NE(error, 0);
            EXPECT_NE(error, console::FileNotFound);
        }
    }
}

TEST_F(TextFileTest, NoPermissionIsNotFileNotFound) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    const std::string locked = Make("locked.txt", "A\r");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(OpenError(locked), console::PermissionDenied);
    std::filesystem::create_directory(folder / "shut");
    Make("shut/inside.txt", "A\r");
    ASSERT_EQ(::chmod((folder / "shut").c_str(), 0), 0);
    const int error = OpenError((folder / "shut" / "inside.txt").string());
    EXPECT_NE(error, 0);
    EXPECT_NE(error, console::FileNotFound);
    ::chmod((folder / "shut").c_str(), 0700);
}

}  // namespace
