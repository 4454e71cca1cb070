#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The sounds of the letters the fixtures use, each followed by the 18.2-tick gap that the start-up
// spacing gives.
const std::string A = "950x1 0x1 950x4 0x1 0x18.2";
const std::string B = "950x4 0x1 950x1 0x1 950x1 0x1 950x1 0x1 0x18.2";
const std::string C = "950x4 0x1 950x1 0x1 950x4 0x1 950x1 0x1 0x18.2";
const std::string D = "950x4 0x1 950x1 0x1 950x1 0x1 0x18.2";
const std::string E = "950x1 0x1 0x18.2";

std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : " ") + part;
    return joined;
}

// The whole program on its own virtual clock; a test may start it more than once.
struct ReaderRun : ProgramRun {
    // Choice 3, the name and Enter, then the given keys; the run stops when the keys run out.
    void Read(const std::string& name, const std::vector<std::string>& after = {}) {
        keys.Type("3");
        keys.Type(name);
        keys.Press(key::Enter);
        for (const std::string& key : after) keys.Press(key);
        EXPECT_THROW(RunProgram(), ScriptExhausted) << ScreenText(Screen());
    }

    // Rows 3 to 23 inside the frame, a line each, up to the last one holding anything.
    std::string Page() {
        int last = 23;
        while (last >= 3 && Inside(last).empty()) --last;
        std::string page;
        for (int row = 3; row <= last; ++row) page += Inside(row) + '\n';
        return page;
    }

    std::string Cursor() {
        return std::to_string(Screen().CursorRow()) + "," + std::to_string(Screen().CursorColumn());
    }
};

// Each test runs in a fresh folder of its own, so the fixture files have short names that the page
// head shows in full.
class FileReaderTest : public ::testing::Test, protected ReaderRun {
protected:
    static void MakeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

private:
    TemporaryFolder m_folder{"vekmc1-reader-", TemporaryFolder::Current::Enter};
};

TEST_F(FileReaderTest, ThreeLinesShowAtTheirColumnsWithTheBlankAsSixTicks) {
    MakeFile("three.txt", "AB\r\rC D\r");
    Read("three.txt");
    EXPECT_EQ(ScreenText(Screen()),
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║                  The contents of three.txt                                   ║\n"
              "║AB                                                                            ║\n"
              "║                                                                              ║\n"
              "║C D                                                                           ║\n"
              "║Press any key to continue...                                                  ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "║                                                                              ║\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              "cursor 7,1 hidden\n");
    EXPECT_EQ(tone.Timeline(), Joined({A, B, C, "0x6", D}));
    EXPECT_EQ(RowColours(Screen(), 5, 2, 4), "b1b1b1");
}

TEST_F(FileReaderTest, TheNamePromptTakesTheNameOnRowFive) {
    MakeFile("three.txt", "AB\r");
    keys.Type("3three");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(RowText(Screen(), 2, 22, 32), "File Reader");
    EXPECT_EQ(Inside(4), "Enter full name, (and path if needed), of file to load :");
    EXPECT_EQ(RowText(Screen(), 4, 2, 58),
              "Enter full name, (and path if needed), of file to load : ");
    EXPECT_EQ(Inside(5), "three");
    EXPECT_EQ(Cursor(), "5,7");
    EXPECT_TRUE(Screen().CursorVisible());
}

// Each case is one file; what the page shows and where the closing prompt stands tell how the bytes
// were split into lines.
TEST_F(FileReaderTest, LineRules) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Page;
        std::string Timeline;
    };
    const Case cases[] = {
        {"lower case sounds and shows as capitals", "ab\r", "AB\nPress any key to continue...\n",
         Joined({A, B})},
        {"a comma is written and followed by the gap", "a,b\r",
         "A,B\nPress any key to continue...\n", Joined({A, "0x18.2", B})},
        {"a last line without a line end", "AB\rE", "AB\nE\nPress any key to continue...\n",
         Joined({A, B, E})},
        {"Ctrl-Z after the last line",
         "AB\r\x1a"
         "E\r",
         "AB\nPress any key to continue...\n", Joined({A, B})},
        {"Ctrl-Z inside a line",
         "A\x1a"
         "B\rE\r",
         "A\nPress any key to continue...\n", A},
        {"carriage return and line feed", "AB\r\n\r\nC D\r\n",
         "AB\n\nC D\nPress any key to continue...\n", Joined({A, B, C, "0x6", D})},
        {"carriage return alone", "AB\r\rC D\r", "AB\n\nC D\nPress any key to continue...\n",
         Joined({A, B, C, "0x6", D})},
        {"NUL bytes are dropped", std::string("A\0B\r\0\nE\r", 8),
         "AB\nE\nPress any key to continue...\n", Joined({A, B, E})},
        {"blanks only still take their row", "  \rE\r", "\nE\nPress any key to continue...\n",
         Joined({"0x6 0x6", E})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        MakeFile("case.txt", test.Bytes);
        ReaderRun run;
        run.Read("case.txt");
        EXPECT_EQ(run.Page(), test.Page);
        EXPECT_EQ(run.tone.Timeline(), test.Timeline);
    }
}

// The test for data left comes after the page break, so a full last page breaks before the end.
TEST_F(FileReaderTest, TwentyOneLinesFillThePageAndBreakBeforeTheEnd) {
    std::string bytes;
    std::string page;
    for (int line = 0; line < 21; ++line) {
        bytes += "E\r";
        page += "E\n";
    }
    MakeFile("full.txt", bytes);
    Read("full.txt");  // stops at the page break
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(Inside(24), "Press any key for next page");
    EXPECT_EQ(Cursor(), "24,29");

    ReaderRun after;
    after.Read("full.txt", {" "});
    EXPECT_EQ(after.Inside(2), "                  The contents of full.txt");
    EXPECT_EQ(after.Page(), "Press any key to continue...\n");
    EXPECT_EQ(after.Inside(24), "");
    EXPECT_EQ(RowText(after.Screen(), 24, 1, 80), "║" + std::string(78, ' ') + "║");
    EXPECT_EQ(after.tone.Timeline(), Joined(std::vector<std::string>(21, E)));
}

TEST_F(FileReaderTest, TheTwentySecondLineOpensThePageAfter) {
    std::string bytes;
    for (int line = 0; line < 21; ++line) bytes += "E\r";
    bytes += "AB\r";
    MakeFile("more.txt", bytes);
    Read("more.txt", {"x"});
    EXPECT_EQ(Inside(2), "                  The contents of more.txt");
    EXPECT_EQ(Page(), "AB\nPress any key to continue...\n");
    std::vector<std::string> sounds(21, E);
    sounds.push_back(A);
    sounds.push_back(B);
    EXPECT_EQ(tone.Timeline(), Joined(sounds));
}

// Characters past the 79th go on at column 2 of the rows below, 79 to a row, and each such row is a
// row of the page.
TEST_F(FileReaderTest, ALongLineGoesOnAtColumnTwoOfTheRowsBelow) {
    std::string line;
    for (int k = 0; k < 170; ++k) line += static_cast<char>('0' + k % 10);
    MakeFile("long.txt", "E\r" + line + "\rA\r");
    keys.Type("A");  // the shortest gap, so the long line is quick to hear
    Read("long.txt");
    EXPECT_EQ(Page(), "E\n" + line.substr(0, 78) + "\n" + line.substr(79, 78) + "\n" +
                          line.substr(158) + "\nA\nPress any key to continue...\n");
    EXPECT_EQ(RowText(Screen(), 4, 80, 80), line.substr(78, 1));
    EXPECT_EQ(RowText(Screen(), 5, 80, 80), line.substr(157, 1));
}

TEST_F(FileReaderTest, AContinuationRowPastTheLastRowBreaksThePage) {
    std::string bytes;
    for (int line = 0; line < 20; ++line) bytes += "E\r";
    MakeFile("wrap.txt", bytes + std::string(79, 'E') + "TA\r");
    keys.Type("A");
    Read("wrap.txt");  // stops at the page break
    EXPECT_EQ(Inside(23), std::string(78, 'E'));
    EXPECT_EQ(Inside(24), "Press any key for next page");

    ReaderRun second;
    second.keys.Type("A");
    second.Read("wrap.txt", {" "});
    EXPECT_EQ(second.Page(), "TA\nPress any key to continue...\n");
}

// The head has room for 45 characters of the name; a longer one is shown by its end, after "...",
// and the frame's right edge stays whole. The file is still opened by its full name.
TEST_F(FileReaderTest, ALongNameIsShortenedAtItsStartInTheHead) {
    struct Case {
        std::string Name;
        std::string Head;  // columns 20 to 80
    };
    const std::string fortyFive = "n23456789-123456789-123456789-123456789-12345";
    const std::string fifty = "m23456789-123456789-123456789-123456789-123456789-";
    const Case cases[] = {
        {fortyFive, "The contents of " + fortyFive},
        {fifty, "The contents of ..." + fifty.substr(9) + "║"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        MakeFile(test.Name, "E\r");
        ReaderRun run;
        run.Read(test.Name);
        EXPECT_EQ(RowText(run.Screen(), 2, 20, 80), test.Head);
        EXPECT_EQ(run.Page(), "E\nPress any key to continue...\n");
        EXPECT_EQ(run.tone.Timeline(), E);
    }
}

// A file's bytes are characters of the screen, never commands to it: an escape sequence in a file
// shows as its glyphs and moves nothing.
TEST_F(FileReaderTest, ControlBytesShowAsTheirGlyphsAtTheirColumns) {
    MakeFile("codes.txt",
             "A\x1b[2JB\rE\x07\x09\x0c\x0b"
             "E\r");
    Read("codes.txt");
    EXPECT_EQ(Page(), "A←[2JB\nE•○♀♂E\nPress any key to continue...\n");
    EXPECT_EQ(Screen().At(3, 3).Character, 0x1b);
    EXPECT_EQ(console.Bells(), 0);
    EXPECT_EQ(Inside(2), "                  The contents of codes.txt");
}

TEST_F(FileReaderTest, ALineFeedWithoutACarriageReturnIsACharacterOfTheLine) {
    MakeFile("feeds.txt", "A\nB\n\rE\r");
    Read("feeds.txt");
    EXPECT_EQ(Page(), "A◙B◙♪E\nPress any key to continue...\n");
    EXPECT_EQ(tone.Timeline(), Joined({A, "0x18.2", B, "0x18.2 0x18.2", E}));
}

TEST_F(FileReaderTest, MissingFilesBringBackTheMenuWithoutAMessage) {
    keys.Type("3missing.txt\r3nowhere\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    ReaderRun fresh;
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(ScreenText(Screen()), ScreenText(fresh.Screen()));
    EXPECT_EQ(tone.Timeline(), "");
}

TEST_F(FileReaderTest, AfterTwoMissingFilesF9AndF10StillWork) {
    MakeFile("three.txt", "AB\r\rC D\r");
    keys.Type("3missing.txt\r3nowhere\r3");
    keys.Press(key::F9);  // during the entry: acts right after Enter, before the file is read
    keys.Type("three.txt\r1");
    keys.Press(key::F10);
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(tone.Timeline(), "");
    EXPECT_EQ(RowColours(Screen(), 1, 1, 2), "7070");
}

// A folder, an empty file (the first read finds nothing) or a name in a folder that does not exist:
// the message stands where the cursor was, and a key ends the program.
TEST_F(FileReaderTest, AnythingButAMissingFileIsFatal) {
    struct Case {
        const char* Name;
        int MessageRow;
        int MessageColumn;
    };
    fs::create_directory("folder");
    MakeFile("empty.txt", "");
    const Case cases[] = {
        {"folder", 5, 8},
        {"empty.txt", 3, 1},
        {"absent/name.txt", 5, 17},
    };
    const std::string message = "Looks like I've encountered an unexpected error. Bye";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        ReaderRun run;
        run.Read(test.Name);  // stops at the message's key wait
        EXPECT_EQ(RowText(run.Screen(), test.MessageRow, test.MessageColumn,
                          test.MessageColumn + static_cast<int>(message.size()) - 1),
                  message);
        EXPECT_EQ(RowText(run.Screen(), test.MessageRow + 1, 1, 26), "Press any key to continue ");
        EXPECT_EQ(run.Cursor(), std::to_string(test.MessageRow + 2) + ",1");

        ReaderRun ended;
        ended.keys.Type(std::string("3") + test.Name + "\rx");
        RunProgram();  // the key ends the program
        EXPECT_EQ(RowColours(ended.Screen(), 1, 1, 1), "70");
        EXPECT_EQ(ended.tone.Timeline(), "");
    }
}

bool AnyDescriptorNames(const fs::path& file) {
    const fs::path target = fs::canonical(file);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path link = fs::read_symlink(entry.path(), error);
        if (!error && link == target) return true;
    }
    return false;
}

// F9 between characters abandons the line; the notes already queued sound to their end, the rest of
// the file is never sent, and no descriptor of the file is left open.
TEST_F(FileReaderTest, F9MidLineReturnsToTheMenuAndClosesTheFile) {
    MakeFile("line.txt", std::string(30, 'E') + "\r");
    keys.Type("3line.txt\r");
    keys.PressAt(ClockTick(100), key::F9);
    EXPECT_THROW(RunProgram(), ScriptExhausted);
    EXPECT_EQ(Inside(2), "                    Welcome To Vek's Morse-Code Program");
    const std::string timeline = tone.Timeline();
    const std::string full = Joined(std::vector<std::string>(30, E));
    EXPECT_EQ(full.compare(0, timeline.size(), timeline), 0) << timeline;
    EXPECT_GT(timeline.size(), Joined(std::vector<std::string>(4, E)).size()) << timeline;
    EXPECT_LT(timeline.size(), Joined(std::vector<std::string>(8, E)).size()) << timeline;
    EXPECT_FALSE(AnyDescriptorNames("line.txt"));
}

}  // namespace
