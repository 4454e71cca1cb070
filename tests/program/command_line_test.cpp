#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program/command_line.h"
#include "program/start.h"
#include "shell/settings.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;

struct StartRun : ProgramRun {
    // The set the program starts with, as the menu's row 9 shows it.
    std::string SetShown(const std::string& commandLine) {
        EXPECT_THROW(RunProgram(commandLine), ScriptExhausted);
        const std::string row = RowText(Screen(), 9, 2, 79);
        const std::string head = "5) New Random Character Set (Currently: ";
        if (row.rfind(head, 0) != 0) return "row 9: " + row;
        std::string set = row.substr(head.size());
        set.erase(set.find_last_not_of(' ') + 1);
        return set;
    }
};

std::string Text(std::vector<const char*> words) {
    words.insert(words.begin(), "vekmc1");
    return program::CommandLineText(static_cast<int>(words.size()), words.data());
}

TEST(CommandLineTest, WordsAreJoinedWithSingleBlanks) {
    EXPECT_EQ(Text({}), "");
    EXPECT_EQ(Text({"abc"}), "abc");
    EXPECT_EQ(Text({"ab", "cd", "e"}), "ab cd e");
    EXPECT_EQ(Text({"", "x"}), " x");
    EXPECT_EQ(Text({" a ", "b"}), " a  b");
}

TEST(CommandLineTest, TextGivesTheCharacterSet) {
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
    struct Case {
        std::string CommandLine;
        std::string Set;
    };
    const Case cases[] = {
        {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
        {"  xyz12", "XYZ12)"},
        {"   ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
        {forty, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789)"},
        {"  " + forty, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789)"},  // blanks go before the cut
        {"a b, c.  ", "A B, C.  )"},                              // inner and trailing blanks stay
        {"{z}~`@", "{Z}~`@)"},                                    // only a to z change
        {"--help x", "--HELP X)"},
        {"--HELP", "--HELP)"},
        {" --version", "--VERSION)"},
        {"XYZ12\r", "XYZ12)"},  // a start file's line end, run by a Unix shell
        {"\r", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
        {"  \r", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.CommandLine);
        StartRun run;
        EXPECT_EQ(run.SetShown(test.CommandLine), test.Set);
    }
}

TEST(CommandLineTest, OnlyOneTrailingCarriageReturnIsDropped) {
    EXPECT_EQ(program::CharacterSetFromCommandLine("ab\r\r"), "AB\r");
    EXPECT_EQ(program::CharacterSetFromCommandLine("a\rb"), "A\rB");
    EXPECT_EQ(program::CharacterSetFromCommandLine(std::string(36, 'k') + "\r"),
              std::string(36, 'K'));
}

TEST(CommandLineTest, OnlyTheTwoLowerCaseWordsAloneAreOptions) {
    EXPECT_EQ(program::OptionText("--help"), program::HelpText());
    EXPECT_EQ(program::OptionText("--version"), program::VersionText());
    for (const char* text :
         {"", "--HELP", "--Version", "--help x", " --help", "--help ", "-h", "--help\r"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(program::OptionText(text).has_value());
    }
    EXPECT_NE(program::VersionText().find("vekmc1 "), std::string_view::npos);
}

// The set editor writes start.bat with a CR LF line end. Run with sh, the CR stays on the
// last argument; the set must still come back as it was written. A stand-in vekmc1 on the
// path records the arguments sh hands over.
TEST(CommandLineTest, TheStartFileRunBySh) {
    const TemporaryFolder inFolder("vekmc1_start_", TemporaryFolder::Current::Enter);
    const std::filesystem::path& folder = inFolder.Path();
    for (const std::string& entered : {std::string("abc123"), std::string("\"q r\"")}) {
        SCOPED_TRACE(entered);
        {
            StartRun editor;
            editor.keys.Type("5" + entered + "\rq");
            ASSERT_EQ(RunProgram(), 0);
        }
        const std::string saved = shell::CurrentSettings().CharacterSet;
        {
            std::ofstream standIn("vekmc1");
            standIn
                << "#!/bin/sh\nfor word in \"$@\"; do printf '%s\\0' \"$word\"; done > arguments\n";
        }
        std::filesystem::permissions("vekmc1", std::filesystem::perms::owner_all);
        const std::string command = "PATH=\"" + folder.string() + ":$PATH\" sh start.bat";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream recorded("arguments", std::ios::binary);
        const std::string arguments{std::istreambuf_iterator<char>(recorded), {}};
        std::vector<std::string> words;
        for (std::size_t start = 0; start < arguments.size();) {
            const std::size_t end = arguments.find('\0', start);
            words.push_back(arguments.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back().back(), '\r');  // what the mend is for
        std::vector<const char*> argv{"vekmc1"};
        for (const std::string& word : words) argv.push_back(word.c_str());
        const std::string commandLine =
            program::CommandLineText(static_cast<int>(argv.size()), argv.data());
        StartRun restarted;
        EXPECT_EQ(restarted.SetShown(commandLine), saved + ")");
    }
}

}  // namespace
