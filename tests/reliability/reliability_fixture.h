#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "shell/traps.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace reliability {

using namespace testing_support;

inline const std::string FatalMessage = "Looks like I've encountered an unexpected error. Bye";

// The whole program on the virtual clock, in a fresh folder of its own that is also the
// current directory (where the start file goes).
class ReliabilityTest : public ProgramTest {
protected:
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
    TemporaryFolder m_folder{"vekmc1-reliability-", TemporaryFolder::Current::Enter};
};

}  // namespace reliability
