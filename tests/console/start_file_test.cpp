#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_error.h"
#include "console/start_file.h"
#include "support/scripted_console.h"
#include "support/temporary_folder.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

class StartFileWriterTest : public ProgramTest {
protected:
    TemporaryFolder folder{"start_file_test."};
    std::string startFile = (folder / "start.bat").string();

    static std::string Bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Entries() const { return folder.Names(); }
    static int WriteError(const std::string& name, std::string_view text) {
        try {
            console::WriteStartFile(name, text);
        } catch (const console::ProgramError& error) {
            return error.Number;
        }
        return 0;
    }
};

TEST_F(StartFileWriterTest, WritesTheTextAndCarriageReturnLineFeed) {
    console::WriteStartFile(startFile, "vekmc1 ABC123");
    EXPECT_EQ(Bytes(startFile), "vekmc1 ABC123\r\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"start.bat"});
}

TEST_F(StartFileWriterTest, ReplacesTheOldFileWholeByRenaming) {
    std::ofstream(startFile, std::ios::binary) << "vekmc1 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n";
    ASSERT_EQ(::chmod(startFile.c_str(), 0640), 0);
    // A second name for the old file: a rewrite in place would change what it shows.
    const fs::path oldName = folder / "old.bat";
    fs::create_hard_link(startFile, oldName);

    console::WriteStartFile(startFile, "vekmc1 E");
    EXPECT_EQ(Bytes(startFile), "vekmc1 E\r\n");
    EXPECT_EQ(Bytes(oldName), "vekmc1 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    EXPECT_EQ(fs::status(startFile).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"old.bat", "start.bat"}));
}

TEST_F(StartFileWriterTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old = "vekmc1 ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890\r\n";
    std::ofstream(startFile, std::ios::binary) << old;
    // No file may grow past 8 bytes: the new text is cut short in the middle of its write.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int error = WriteError(startFile, "vekmc1 0123456789");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(error, console::DiskFull);
    EXPECT_EQ(Bytes(startFile), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"start.bat"});  // no half-written file left
}

TEST_F(StartFileWriterTest, ALinkIsFollowed) {
    fs::create_directory(folder / "kept");
    const fs::path target = folder / "kept" / "real.bat";
    std::ofstream(target, std::ios::binary) << "old\r\n";
    fs::create_symlink(target, startFile);
    console::WriteStartFile(startFile, "vekmc1 XYZ");
    EXPECT_TRUE(fs::is_symlink(startFile));
    EXPECT_EQ(Bytes(target), "vekmc1 XYZ\r\n");
}

TEST_F(StartFileWriterTest, UnwritableNamesFailWithANumber) {
    fs::create_directory(folder / "sub");
    for (const fs::path& name : {folder / "sub", folder / "missing" / "start.bat"}) {
        SCOPED_TRACE(name.string());
        const int error = WriteError(name.string(), "vekmc1 A");
        EXPECT_NE(error, 0);
        EXPECT_NE(error, console::FileNotFound);
    }
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST_F(StartFileWriterTest, ReadOnlyFolderIsPermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    std::ofstream(startFile, std::ios::binary) << "old\r\n";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
    EXPECT_EQ(WriteError(startFile, "vekmc1 A"), console::PermissionDenied);
    ::chmod(folder.Path().c_str(), 0700);
    EXPECT_EQ(Bytes(startFile), "old\r\n");
}

}  // namespace
