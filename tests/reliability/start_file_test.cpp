#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "reliability/reliability_fixture.h"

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
};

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
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Ending ending = EnterNewSet();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previousHandler);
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
