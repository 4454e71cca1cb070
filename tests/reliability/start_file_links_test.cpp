#include <unistd.h>

#include <filesystem>
#include <string>

#include "reliability/reliability_fixture.h"

namespace {

using namespace reliability;
namespace fs = std::filesystem;

class StartFileLinkTest : public ReliabilityTest {
protected:
    // The set editor given a new set.
    Ending EnterNewSet() { return RunTwice("5XYZ\r"); }
};

// Regression: a start-file link to a file not there yet was replaced by a plain file, and the
// set did not go where the link points. The link is now followed to the file it names, which
// is made there; the link stays.
TEST_F(StartFileLinkTest, ADanglingLinkIsWrittenThroughToWhereItPoints) {
    ASSERT_EQ(::mkdir("kept", 0755), 0);
    fs::create_symlink("kept/start.bat", "start.bat");
    keys.Type("5XYZ\r");
    EXPECT_THROW(RunProgram(), ScriptExhausted);  // at the menu again, the set taken
    EXPECT_TRUE(fs::is_symlink("start.bat"));
    EXPECT_EQ(fs::read_symlink("start.bat"), "kept/start.bat");
    EXPECT_EQ(FileText("kept/start.bat"), "vekmc1 XYZ\r\n");
}

// Regression: start-file links that go round in a loop were replaced by a plain file. They are
// now refused with the fatal message, and stay as they were.
TEST_F(StartFileLinkTest, LinksThatLoopAreFatalAndStay) {
    fs::create_symlink("loop.bat", "start.bat");
    fs::create_symlink("start.bat", "loop.bat");
    const Ending ending = EnterNewSet();
    EXPECT_EQ(ending.Status, 1);
    EXPECT_TRUE(ending.FatalMessageShown);
    EXPECT_NE(ending.Report.find("error 75"), std::string::npos) << ending.Report;
    EXPECT_NE(ending.Report.find("Too many levels of symbolic links"), std::string::npos)
        << ending.Report;
    EXPECT_EQ(fs::read_symlink("start.bat"), "loop.bat");
    EXPECT_EQ(fs::read_symlink("loop.bat"), "start.bat");
    for (const auto& entry : fs::directory_iterator(".")) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
}

}  // namespace
