#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/start_file.h"
#include "reliability/reliability_fixture.h"
#include "support/file_size_limit.h"

namespace {

using namespace reliability;
namespace fs = std::filesystem;

const std::string EarlierStartFile = "vekmc1 ABC\r\n";

class StartFileTest : public ReliabilityTest {
protected:
    // The set editor given a new set.
    Ending EnterNewSet() { return RunTwice("5XYZ\r"); }

    static void ExpectFatal(const Ending& ending, const std::string& error) {
        EXPECT_EQ(ending.Status, 1);
        EXPECT_NE(ending.Report.find(error), std::string::npos) << ending.Report;
        EXPECT_TRUE(ending.FatalMessageShown);
    }

    // No half-written copy is left beside the start file.
    static bool NoTemporaryFileLeft() {
        for (const auto& entry : fs::directory_iterator(".")) {
            if (entry.path().filename().string().rfind(".start.bat.", 0) == 0) return false;
        }
        return true;
    }

    // The names in the current folder, sorted, so that a file left behind shows.
    static std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(".")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The writer itself: what a start file holds, and how it replaces an earlier one. The ways a
// write fails follow below, each through the whole program.
TEST_F(StartFileTest, WritesTheTextAndCarriageReturnLineFeed) {
    console::WriteStartFile("start.bat", "vekmc1 ABC123");
    EXPECT_EQ(FileText("start.bat"), "vekmc1 ABC123\r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"start.bat"});
}

TEST_F(StartFileTest, ReplacesTheOldFileWholeByRenaming) {
    MakeFile("start.bat", "vekmc1 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    ASSERT_EQ(::chmod("start.bat", 0640), 0);
    // A second name for the old file: a rewrite in place would change what it shows.
    fs::create_hard_link("start.bat", "old.bat");

    console::WriteStartFile("start.bat", "vekmc1 E");
    EXPECT_EQ(FileText("start.bat"), "vekmc1 E\r\n");
    EXPECT_EQ(FileText("old.bat"), "vekmc1 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    EXPECT_EQ(fs::status("start.bat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"old.bat", "start.bat"}));
}

TEST_F(StartFileTest, ALinkIsFollowed) {
    fs::create_directory("kept");
    MakeFile("kept/real.bat", "old\r\n");
    fs::create_symlink("kept/real.bat", "start.bat");
    console::WriteStartFile("start.bat", "vekmc1 XYZ");
    EXPECT_TRUE(fs::is_symlink("start.bat"));
    EXPECT_EQ(FileText("kept/real.bat"), "vekmc1 XYZ\r\n");
}

TEST_F(StartFileTest, AFolderNotWritableIsFatalAndTheEarlierFileStaysWhole) {
    if (IsRoot()) GTEST_SKIP() << "root may write in any folder";
    MakeFile("start.bat", EarlierStartFile);
    ASSERT_EQ(::chmod(".", 0555), 0);
    ExpectFatal(EnterNewSet(), "error 70");
    ::chmod(".", 0755);
    EXPECT_EQ(FileText("start.bat"), EarlierStartFile);
    EXPECT_TRUE(NoTemporaryFileLeft());
}

// Only a regular file is replaced. A named pipe used to hold the set editor in its open
// until someone read it, where F9 and F10 could not reach it; a device took the set in place.
// Each is refused unopened, whether it is the start file or where a link points.
TEST_F(StartFileTest, AStartFileThatIsNoRegularFileIsRefusedUnopenedAndStays) {
    struct Case {
        std::string Name;
        std::function<void()> Make;
    };
    const Case cases[] = {
        {"a named pipe", [] { ASSERT_EQ(::mkfifo("start.bat", 0644), 0); }},
        {"a link to a named pipe",
         [] {
             ASSERT_EQ(::mkfifo("pipe", 0644), 0);
             ASSERT_EQ(::symlink("pipe", "start.bat"), 0);
         }},
        {"a link to a full device", [] { ASSERT_EQ(::symlink("/dev/full", "start.bat"), 0); }},
        {"a link to the null device", [] { ASSERT_EQ(::symlink("/dev/null", "start.bat"), 0); }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        fs::remove("start.bat");
        fs::remove("pipe");
        each.Make();
        const auto before = fs::symlink_status("start.bat").type();
        ExpectFatal(EnterNewSet(), "error 75");
        EXPECT_EQ(fs::symlink_status("start.bat").type(), before);
        EXPECT_TRUE(NoTemporaryFileLeft());
    }
}

// A disk that fills up while the new file is written: the file size limit stands in for the
// full disk, so the test runs as any user. The new text goes to a copy that is only renamed
// over the start file once it is whole, so the earlier file is untouched.
TEST_F(StartFileTest, ADiskFullWhileWritingLeavesTheEarlierFileWhole) {
    MakeFile("start.bat", EarlierStartFile);
    const Ending ending = [this] {
        const ScopedFileSizeLimit limit(4);
        return EnterNewSet();
    }();
    ExpectFatal(ending, "error 61");
    EXPECT_EQ(FileText("start.bat"), EarlierStartFile);
    EXPECT_TRUE(NoTemporaryFileLeft());
}

// Started in a folder that was then removed: the start file cannot be made. That used to be
// taken for the missing file of the file reader, so the new set was lost without a word.
TEST_F(StartFileTest, AFolderRemovedUnderTheProgramIsFatal) {
    const fs::path gone = fs::absolute("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    fs::current_path(gone);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    ExpectFatal(EnterNewSet(), "error 76");
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(StartFileTest, AStartFileThatIsAFolderIsFatalAndTheFolderStays) {
    ASSERT_EQ(::mkdir("start.bat", 0755), 0);
    MakeFile("start.bat/inside", EarlierStartFile);
    ExpectFatal(EnterNewSet(), "error 75");
    EXPECT_TRUE(fs::is_directory("start.bat"));
    EXPECT_EQ(FileText("start.bat/inside"), EarlierStartFile);
}

}  // namespace
