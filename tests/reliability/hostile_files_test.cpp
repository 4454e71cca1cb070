#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/field_entry.h"
#include "console/text_file.h"
#include "reliability/reliability_fixture.h"

namespace {

using namespace reliability;

class HostileFileTest : public ReliabilityTest {
protected:
    Ending ReadToTheEnd(const std::string& name) { return RunTwice("3" + name + "\r"); }
};

// A name that leads to something that cannot be read as a text is refused with the fatal
// message and its error, never a hang: a folder, and a named pipe that no one writes to
// (opened without waiting for a writer, it has no data, so the first read fails).
TEST_F(HostileFileTest, UnreadableNamesGiveTheFatalMessageAndTheirError) {
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    struct Case {
        std::string Name;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {"folder", "error 75"},
        {"pipe", "error 62"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        const Ending ending = ReadToTheEnd(each.Name);
        EXPECT_EQ(ending.Status, 1);
        EXPECT_TRUE(ending.FatalMessageShown);
        EXPECT_NE(ending.Report.find(each.Error), std::string::npos) << ending.Report;
    }
}

// The entry keeps 255 characters of a 4096-character name and beeps at each further key; no
// file has the name it keeps, so the menu comes back at once, as for any missing file.
TEST_F(HostileFileTest, ANameOf4096CharactersIsCutByTheEntryAndNotFound) {
    keys.Type("3" + std::string(4096, 'n') + "\r");
    keys.Type("Q");
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(console.Bells(), 4096 - static_cast<int>(console::FieldLength));
}

TEST_F(HostileFileTest, AFileWithoutReadPermissionIsFatal) {
    if (IsRoot()) GTEST_SKIP() << "root may read any file";
    MakeFile("secret.txt", "E\r");
    ASSERT_EQ(::chmod("secret.txt", 0), 0);
    const Ending ending = ReadToTheEnd("secret.txt");
    EXPECT_EQ(ending.Status, 1);
    EXPECT_TRUE(ending.FatalMessageShown);
    EXPECT_NE(ending.Report.find("error 70"), std::string::npos) << ending.Report;
}

// Only a tab and printable bytes can be typed into a name; the report on standard error
// writes any control character of a name as an escape, so it cannot act on the terminal.
TEST_F(HostileFileTest, ControlCharactersInANameAreDroppedOrEscaped) {
    MakeFile("x\ty", "E\r");
    keys.Type("3\x01x\ty\x7f\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(Inside(3), "E");
    EXPECT_EQ(tone.Timeline(), "950x1 0x1 0x18.2");

    ASSERT_EQ(::mkdir("dir\tname", 0755), 0);
    const Ending ending = ReadToTheEnd("dir\tname");
    EXPECT_EQ(ending.Status, 1);
    EXPECT_NE(ending.Report.find("'dir\\x09name'"), std::string::npos) << ending.Report;
    EXPECT_EQ(ending.Report.find('\t'), std::string::npos);
}

// Escape sequences in a file are text: each byte goes into the screen model as its code
// page 437 glyph (the control codes and the bell included), so the terminal only ever gets
// the screen's own drawing.
TEST_F(HostileFileTest, EscapeSequencesInAFileShowAsCodePageCharacters) {
    MakeFile("escapes.txt",
             "\x1b[2J\x1b[31mRED\x1b[0m\x1b]0;title\x07\r\n\x9b"
             "1;1H\r");
    keys.Type("3escapes.txt\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(Inside(3), "←[2J←[31MRED←[0M←]0;TITLE•");
    EXPECT_EQ(Inside(4), "¢1;1H");
    EXPECT_EQ(Inside(5), "Press any key to continue...");
    EXPECT_EQ(console.Bells(), 0);
}

// Bytes of every value, in a fixed order with the Ctrl-Z left out: the reader sends what has
// a code, shows everything and goes back to the menu after the keys it waits for.
TEST_F(HostileFileTest, ABinaryFileIsReadToItsEndAndTheMenuComesBack) {
    std::string bytes;
    std::uint32_t state = 12345;
    for (int index = 0; index < 600; ++index) {
        state = state * 1103515245u + 12345u;
        const auto byte = static_cast<char>((state >> 16) & 0xFF);
        bytes += byte == '\x1a' ? '\0' : byte;
    }
    MakeFile("binary.bin", bytes);
    keys.Type("3binary.bin\r");
    for (int page = 0; page < 40; ++page) keys.Press(key::Enter);
    clock.SetLimit(std::chrono::hours(24));
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(RowText(Screen(), 2, 22, 56), "Welcome To Vek's Morse-Code Program");
    EXPECT_FALSE(tone.Timeline().empty());
}

// Endless data never waits and never ends: F9 and F10, pressed at a virtual time, still act
// at the reader's next step. Every look at the keys costs a millisecond of virtual time, as
// reading does on a real machine.
TEST_F(HostileFileTest, F9AndF10WorkWhileReadingEndlessDevices) {
    console.SetPollCost(std::chrono::milliseconds(1));
    for (const std::string device : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        keys.Type("3" + device + "\r");
        keys.PressAt(clock.Elapsed() + console::ClockTick(40), key::F9);
        keys.Type("Q");  // only the menu takes it as Q
        EXPECT_EQ(RunToExit().Status, 0);

        keys.Type("3" + device + "\r");
        keys.PressAt(clock.Elapsed() + console::ClockTick(40), key::F10);
        EXPECT_EQ(RunToExit().Status, 0);
        EXPECT_EQ(RowText(Screen(), 1), std::string(80, ' '));
    }
}

// /dev/zero gives endless NUL bytes, all dropped, so the reader never waited: the page head
// never showed and a core ran at 100%. Now after each 256 KiB with nothing to show the screen
// gets its turn, and a device, which may never end, rests between them. Every look at the
// keys costs a millisecond of virtual time, as reading does on a real machine, so that F9 comes
// due with or without the rests.
TEST_F(HostileFileTest, EndlessNulBytesShowThePageHeadAndAreReadWithRests) {
    console.SetPollCost(std::chrono::milliseconds(1));
    int headsShown = 0;
    console.WhenPresented([&](const console::Screen& shown) {
        if (RowText(shown, 2, 20, 44) == "The contents of /dev/zero") ++headsShown;
    });
    keys.Type("3/dev/zero\r");
    keys.PressAt(ClockTick(40), key::F9);
    keys.Type("Q");
    EXPECT_EQ(RunToExit().Status, 0);
    // Over a second of reading once the menu and the entry have had their looks at the keys:
    // runs of 256 KiB that take 8 ms of looks, each followed by a rest of 50 ms.
    EXPECT_GE(headsShown, 10);
}

// A pipe whose writer is slow: while the reader waits for data, the screen it has drawn, the
// page head with the name, must show. It used to wait without showing anything, so the head
// only appeared once data came. Here the data comes only once the head has been shown.
TEST_F(HostileFileTest, ThePageHeadShowsWhileASlowPipeIsAwaited) {
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    int writer = ::open("pipe", O_RDWR | O_NONBLOCK);  // a writer, with nothing written yet
    ASSERT_GE(writer, 0);
    console.WhenPresented([&](const console::Screen& shown) {
        if (writer < 0 || RowText(shown, 2, 20, 39) != "The contents of pipe") return;
        ASSERT_EQ(::write(writer, "E\r", 2), 2);
        ::close(writer);
        writer = -1;
    });
    keys.Type("3pipe\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    if (writer >= 0) ::close(writer);
    EXPECT_EQ(Inside(3), "E");
    EXPECT_EQ(Inside(4), "Press any key to continue...");
}

// A line of 16 MiB (a sparse file of NUL bytes, which are dropped, between two letters) is
// read through the reader's fixed buffer a piece at a time: no line is ever held whole.
TEST_F(HostileFileTest, AHugeLineWithoutALineEndIsReadThroughAFixedBuffer) {
    static_assert(sizeof(console::TextFile) < 2 * console::TextFile::BufferSize);
    constexpr off_t Size = 16 << 20;
    {
        const int file = ::open("huge.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::pwrite(file, "E", 1, 0), 1);
        ASSERT_EQ(::pwrite(file, "T", 1, Size - 1), 1);
        ::close(file);
    }
    keys.Type("3huge.txt\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(Inside(3), "ET");
    EXPECT_EQ(Inside(4), "Press any key to continue...");
    EXPECT_EQ(tone.Timeline(), "950x1 0x1 0x18.2 950x4 0x1 0x18.2");
}

}  // namespace
