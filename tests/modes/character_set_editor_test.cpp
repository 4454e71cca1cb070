#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "shell/settings.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string DefaultSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";

// The whole program on its own virtual clock; a test may start it more than once.
struct EditorRun : ProgramRun {
    // Choice 5 and the given keys; the run stops when the keys run out.
    void Edit(const std::string& typed, const std::string& commandLine = "") {
        keys.Type("5");
        keys.Type(typed);
        EXPECT_THROW(RunProgram(commandLine), ScriptExhausted) << ScreenText(Screen());
    }

    // The set that the menu's choice-5 line shows.
    std::string MenuSet() {
        const std::string lead = "5) New Random Character Set (Currently: ";
        std::string line = RowText(Screen(), 9, 2, 79);
        if (line.compare(0, lead.size(), lead) != 0) return "not the menu: " + line;
        line.erase(0, lead.size());
        return line.substr(0, line.rfind(')'));
    }
};

// Each test runs in a fresh folder of its own, the current one, where the start file goes.
class CharacterSetEditorTest : public ::testing::Test, protected EditorRun {
protected:
    static std::optional<std::string> StartFile() {
        std::ifstream file("start.bat", std::ios::binary);
        if (!file) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    static void MakeStartFile(const std::string& bytes) {
        std::ofstream("start.bat", std::ios::binary) << bytes;
    }

    // What the folder holds, so a half-written file left beside the start file shows.
    std::vector<std::string> FolderContents() const { return m_folder.Names(); }

private:
    TemporaryFolder m_folder{"vekmc1-editor-", TemporaryFolder::Current::Enter};
};

TEST_F(CharacterSetEditorTest, EveryPathToTheEndWritesTheSetToTheStartFile) {
    struct Case {
        const char* Name;
        std::string CommandLine;
        std::string Typed;
        std::string Set;
        std::string Written = "";  // the set as the start file holds it, when not as it is
    };
    const Case cases[] = {
        {"a new set, upper-cased", "", "abc123\r", "ABC123"},
        {"40 characters keep their first 36", "", "abcdefghijklmnopqrstuvwxyz0123456789wxyz\r",
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"},
        {"exactly 36 stay whole", "", "0123456789abcdefghijklmnopqrstuvwxyz\r",
         "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"only a to z change", "", "@`az[{\r", "@`AZ[{", "'@`AZ[{'"},
        {"empty, then Y keeps the set", "XYZ", "\rY", "XYZ"},
        {"empty, then N goes back to the default (45 bytes)", "XYZ", "\rN", DefaultSet},
        {"other keys do not answer the question", "XYZ", "\rq\r \x1bn", DefaultSet},
        {"blanks only are empty", "XYZ", "   \ry", "XYZ"},
        {"outer blanks are dropped", "", "  ab c  \r", "AB C"},
        {"a quoted set keeps blanks and commas", "", "\"  a,b c  \"\r", "  A,B C  ", "'  A,B C  '"},
        // Written as it is, a set with shell syntax ran commands when the start file was run.
        {"letters, figures and single blanks as they are", "", "eta 123\r", "ETA 123"},
        {"a command after a semicolon", "", "a;b\r", "A;B", "'A;B'"},
        {"a redirection", "", "a>x\r", "A>X", "'A>X'"},
        {"a comment sign", "", "#et\r", "#ET", "'#ET'"},
        {"two blanks", "", "\"e  t\"\r", "E  T", "'E  T'"},
        {"a quote, closed and given escaped", "", "it's\r", "IT'S", "'IT'\\''S'"},
        {"expansions", "", "$(x)`y`${z}*\\\r", "$(X)`Y`${Z}*\\", "'$(X)`Y`${Z}*\\'"},
        {"empty quotes are empty", "XYZ", "\"\"\rY", "XYZ"},
        {"an unquoted comma is refused and the set taken again", "", "a,b\rcd\r", "CD"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        fs::remove("start.bat");
        EditorRun run;
        run.Edit(test.Typed, test.CommandLine);
        EXPECT_EQ(StartFile(),
                  "vekmc1 " + (test.Written.empty() ? test.Set : test.Written) + "\r\n");
        EXPECT_EQ(run.MenuSet(), test.Set);
        EXPECT_EQ(shell::CurrentSettings().CharacterSet, test.Set);
    }
}

TEST_F(CharacterSetEditorTest, ALongerOldStartFileIsReplacedWhole) {
    MakeStartFile("vekmc1 " + DefaultSet + "\r\nrem a second line of an older start file\r\n");
    Edit("abc\r");
    EXPECT_EQ(StartFile(), "vekmc1 ABC\r\n");
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"start.bat"});
}

// The question follows the typed blanks on row 8 and waits there.
TEST_F(CharacterSetEditorTest, AnEmptyEntryAsksTheQuestionAfterWhatWasTyped) {
    Edit("  \r", "XYZ");
    EXPECT_EQ(ScreenText(Screen()),
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║                      New Caracter Set                                        ║\n"
              "║                                                                              ║\n"
              "║Current Caracter Set to be used in random character generation is:            ║\n"
              "║XYZ                                                                           ║\n"
              "║                                                                              ║\n"
              "║Please enter new set up to 36 Characters. (Leave blank to return to default): ║\n"
              "║  Keep the previous set (Y) or return to default (N):                         ║\n"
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
              "cursor 8,55 shown\n");
    EXPECT_EQ(RowColours(Screen(), 8, 2, 4), "b1b1b1");
    EXPECT_FALSE(StartFile());
}

TEST_F(CharacterSetEditorTest, AnUnquotedCommaIsRefused) {
    Edit("a,b\r");
    EXPECT_EQ(RowText(Screen(), 8, 2, 4), "a,b");
    EXPECT_EQ(RowText(Screen(), 9, 1, 15), "Redo from start");
    EXPECT_FALSE(StartFile());
}

// F9 acts at the next step boundary: right after Enter, or inside the question's key wait. Either
// way the set stays and nothing is written.
TEST_F(CharacterSetEditorTest, F9BeforeTheEndLeavesSetAndStartFileAlone) {
    struct Case {
        const char* Name;
        std::vector<std::string> Keys;
    };
    const Case cases[] = {
        {"during the question", {"\r", key::F9}},
        {"during the entry", {"a", key::F9, "b", "\r"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        EditorRun run;
        run.keys.Type("5");
        for (const std::string& key : test.Keys) run.keys.Press(key);
        EXPECT_THROW(RunProgram("XYZ"), ScriptExhausted);
        EXPECT_EQ(run.MenuSet(), "XYZ");
        EXPECT_FALSE(StartFile());
    }
}

// The start file is written beside the old one and renamed over it, so a write that fails leaves
// the old file as it was; the failure itself ends the program with the general message.
class UnwritableStartFileTest : public CharacterSetEditorTest {
protected:
    static constexpr const char* Old = "vekmc1 OLD\r\n";

    void ExpectFatalWrite() {
        const std::string message = "Looks like I've encountered an unexpected error. Bye";
        {
            EditorRun run;
            run.Edit("abc\r");  // stops at the message's key wait
            EXPECT_EQ(RowText(run.Screen(), 8, 2, 4 + static_cast<int>(message.size())),
                      "abc" + message);
            EXPECT_EQ(RowText(run.Screen(), 9, 1, 26), "Press any key to continue ");
            // The set has changed in memory before the write.
            EXPECT_EQ(shell::CurrentSettings().CharacterSet, "ABC");
        }
        EditorRun ended;
        ended.keys.Type("5abc\rx");
        RunProgram();  // the key ends the program
        EXPECT_EQ(RowColours(ended.Screen(), 1, 1, 1), "70");
        fs::permissions(".", fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(FolderContents(), std::vector<std::string>{"start.bat"});
    }
};

TEST_F(UnwritableStartFileTest, AReadOnlyStartFileOrFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files and folders";
    const fs::perms readOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec;
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "read-only folder" : "read-only start file");
        MakeStartFile(Old);
        fs::permissions(folder ? "." : "start.bat",
                        folder ? readOnlyFolder : fs::perms::owner_read);
        ExpectFatalWrite();
        fs::permissions("start.bat", fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(StartFile(), Old);
    }
}

TEST_F(UnwritableStartFileTest, AFolderNamedLikeTheStartFile) {
    fs::create_directory("start.bat");
    ExpectFatalWrite();
    EXPECT_TRUE(fs::is_directory("start.bat"));
}

}  // namespace
