#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

// A full disk: a start file linked to /dev/full, where every write fails with no space left.
TEST_F(StartFileTest, AStartFileLinkedToAFullDeviceIsFatalAndTheLinkStays) {
    ASSERT_EQ(::symlink("/dev/full", "start.bat"), 0);
    ExpectFatal(EnterNewSet(), "error 61");
    EXPECT_EQ(fs::read_symlink("start.bat"), "/dev/full");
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

TEST_F(StartFileTest, AStartFileThatIsAFolderIsFatalAndTheFolderStays) {
    ASSERT_EQ(::mkdir("start.bat", 0755), 0);
    MakeFile("start.bat/inside", EarlierStartFile);
    ExpectFatal(EnterNewSet(), "error 75");
    EXPECT_TRUE(fs::is_directory("start.bat"));
    EXPECT_EQ(FileText("start.bat/inside"), EarlierStartFile);
}

}  // namespace
