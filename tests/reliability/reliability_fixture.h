#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/start.h"
#include "shell/traps.h"
#include "support/scripted_console.h"

namespace reliability {

using namespace testing_support;

inline const std::string FatalMessage = "Looks like I've encountered an unexpected error. Bye";

// The whole program on the virtual clock, in a fresh folder of its own that is also the
// current directory (where the start file goes).
class ReliabilityTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeKeys keys;
    FakeTone tone;
    ScopedConsole console{clock, keys, tone};

    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vekmc1-reliability-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }

    void TearDown() override {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

    const console::Screen& Screen() { return console.TheScreen(); }
    const std::filesystem::path& Folder() const { return m_folder; }

    // Runs the program to its end and keeps the whole exit, its report included.
    static shell::ProgramExit RunToExit() {
        try {
            shell::Start("");
        } catch (const shell::ProgramExit& exit) {
            return exit;
        }
    }

    struct Ending {
        int Status;
        std::string Report;
        bool FatalMessageShown;
    };
    // Runs the program twice on the same keys: once up to the wait after them, to see the
    // screen there, and once more with a key for that wait, to see how the program ends.
    Ending RunTwice(const std::string& typed) {
        keys.Type(typed);
        EXPECT_THROW(RunProgram(), ScriptExhausted);
        bool shown = false;
        for (int row = 1; row <= console::ScreenRows; ++row) {
            if (RowText(Screen(), row).find(FatalMessage.substr(0, 20)) != std::string::npos) {
                shown = true;
            }
        }
        keys.Type(typed);
        keys.Type("x");
        const shell::ProgramExit exit = RunToExit();
        return {exit.Status, exit.Report, shown};
    }

    static void MakeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    static std::string FileText(const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The text of a row inside the frame, trailing blanks dropped.
    std::string Inside(int row) {
        std::string text = RowText(Screen(), row, 2, 79);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    static int OpenDescriptors() {
        int count = 0;
        if (DIR* folder = ::opendir("/proc/self/fd")) {
            while (::readdir(folder) != nullptr) ++count;
            ::closedir(folder);
        }
        return count;
    }

    static bool IsRoot() { return ::geteuid() == 0; }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

}  // namespace reliability
