#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/program_error.h"
#include "console/whole_file.h"
#include "support/temporary_folder.h"

namespace {

using console::WholeFile;
using testing_support::TemporaryFolder;
namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MakeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The cause of the program error the writing raises; empty when it is put in place.
std::string Failure(const std::function<void()>& write) {
    try {
        write();
    } catch (const console::ProgramError& error) {
        return error.Cause;
    }
    return {};
}

// The names under the folder that start with a dot: temporaries left behind.
int HiddenNames(const fs::path& folder) {
    int hidden = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        hidden += entry.path().filename().string().front() == '.' ? 1 : 0;
    }
    return hidden;
}

// The child's exit status, or 128 and the signal that ended it.
int InAChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each case runs with the unnamed file, as on the usual file systems, and with the hidden
// temporary name that stands in where a file system has no unnamed files.
class WholeFileTest : public testing::TestWithParam<WholeFile::Temporary> {
protected:
    TemporaryFolder folder{"vekmc1_whole_file_"};

    void Write(const fs::path& name, const std::string& bytes) {
        WholeFile file(name.string(), GetParam());
        ASSERT_EQ(::write(file.Descriptor(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        file.PutInPlace();
    }
};

// Regression: a render's output of mode 640 came back as 644, what any new file gets. The
// output was a new file renamed over the old one, with the usual permissions; it now takes
// the old one's. The old file is replaced, not rewritten: a second name keeps what it held.
TEST_P(WholeFileTest, ReplacingKeepsTheOldModeAndANewFileHasTheUsualOne) {
    const mode_t mask = ::umask(022);
    Write(folder / "new.wav", "new");
    EXPECT_EQ(ModeOf(folder / "new.wav"), 0644u);
    MakeFile(folder / "old.wav", "old");
    ASSERT_EQ(::chmod((folder / "old.wav").c_str(), 0640), 0);
    fs::create_hard_link(folder / "old.wav", folder / "second.wav");
    Write(folder / "old.wav", "replaced");
    ::umask(mask);
    EXPECT_EQ(Bytes(folder / "old.wav"), "replaced");
    EXPECT_EQ(ModeOf(folder / "old.wav"), 0640u);
    EXPECT_EQ(Bytes(folder / "second.wav"), "old");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.wav", "old.wav", "second.wav"}));
}

// Regression: a render to a symbolic link put a plain file in the link's place and left where
// it pointed untouched. The links are now followed to the file they name, which is written
// there, also when it is not there yet; the links stay as they were.
TEST_P(WholeFileTest, ALinkIsWrittenThroughToWhereItPoints) {
    struct Case {
        const char* Name;
        std::vector<std::pair<const char*, const char*>> Links;  // name, where it points
        const char* Written;                                     // where the bytes land
    };
    const Case cases[] = {
        {"to a file elsewhere", {{"out.wav", "kept/real.wav"}}, "kept/real.wav"},
        {"dangling", {{"out.wav", "kept/none.wav"}}, "kept/none.wav"},
        {"relative to the link's folder", {{"kept/out.wav", "real.wav"}}, "kept/real.wav"},
        {"a chain", {{"out.wav", "link.wav"}, {"link.wav", "kept/real.wav"}}, "kept/real.wav"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TemporaryFolder each("vekmc1_whole_file_");
        fs::create_directory(each / "kept");
        MakeFile(each / "kept/real.wav", "old");
        for (const auto& [name, target] : test.Links) fs::create_symlink(target, each / name);
        Write(each / test.Links.front().first, "through");
        EXPECT_EQ(Bytes(each / test.Written), "through");
        for (const auto& [name, target] : test.Links) {
            EXPECT_TRUE(fs::is_symlink(each / name)) << name;
            EXPECT_EQ(fs::read_symlink(each / name), target);
        }
        EXPECT_EQ(HiddenNames(each.Path()), 0);
    }
}

// Links that go round in a loop, and names that are no regular file, are refused before
// anything is made; what is there stays.
TEST_P(WholeFileTest, LoopsAndWhatIsNoRegularFileAreRefusedUntouched) {
    struct Case {
        const char* Name;
        std::function<void()> Make;
        const char* Says;
    };
    const fs::path out = folder / "out.wav";
    const Case cases[] = {
        {"a loop of two",
         [&] {
             fs::create_symlink("back.wav", out);
             fs::create_symlink("out.wav", folder / "back.wav");
         },
         "Too many levels of symbolic links"},
        {"a link to itself", [&] { fs::create_symlink("out.wav", out); },
         "Too many levels of symbolic links"},
        {"a folder", [&] { fs::create_directory(out); }, "Is a directory"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(out.c_str(), 0644), 0); }, "not a regular file"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        fs::remove(out);
        fs::remove(folder / "back.wav");
        test.Make();
        const std::vector<std::string> before = folder.Names();
        const std::string said = Failure([&] { WholeFile file(out.string(), GetParam()); });
        EXPECT_NE(said.find(test.Says), std::string::npos) << said;
        EXPECT_EQ(said.rfind("cannot write '" + out.string() + "'", 0), 0u) << said;
        EXPECT_EQ(folder.Names(), before);
    }
}

// Regression: a read-only output was replaced without a word, where cp refuses to write over
// it. A file that an open for writing would refuse is now refused and kept. Run as a user whom
// permissions bind: the superuser, whom they do not, overwrites it as cp does.
TEST_P(WholeFileTest, AReadOnlyFileIsRefusedAsCpRefusesIt) {
    const fs::path out = folder / "out.wav";
    MakeFile(out, "kept");
    ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);  // a user of its own may make files
    const int refused = InAChild([&] {
        constexpr uid_t Nobody = 65534;
        if (::geteuid() == 0 && (::setresgid(Nobody, Nobody, Nobody) != 0 ||
                                 ::setresuid(Nobody, Nobody, Nobody) != 0)) {
            return 3;
        }
        const std::string said = Failure([&] { WholeFile file(out.string(), GetParam()); });
        if (said.empty()) return 1;
        return said == "cannot write '" + out.string() + "': Permission denied" ? 0 : 2;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(Bytes(out), "kept");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.wav"});
}

// Regression: a render killed with SIGKILL left its hidden temporary file, which can be
// gigabytes. The file is now written with no name until it is whole, so nothing is left;
// only where the file system has no unnamed files does the hidden name stay.
TEST_P(WholeFileTest, AWriteKilledBeforeItIsWholeLeavesTheOldFileAndNothingElse) {
    const fs::path out = folder / "out.wav";
    MakeFile(out, "older");
    const int ended = InAChild([&] {
        WholeFile file(out.string(), GetParam());
        const std::string bytes(1 << 16, 'x');
        if (::write(file.Descriptor(), bytes.data(), bytes.size()) < 0) return 1;
        ::raise(SIGKILL);
        return 2;
    });
    EXPECT_EQ(ended, 128 + SIGKILL);
    EXPECT_EQ(Bytes(out), "older");
    const std::size_t left = GetParam() == WholeFile::Temporary::Named ? 2 : 1;
    EXPECT_EQ(folder.Names().size(), left);
}

// Regression: a name of 248 to 255 bytes could not be written, for the 8 bytes the hidden
// temporary's name adds; that name is now cut to fit, and an unnamed file needs none.
TEST_P(WholeFileTest, NamesUpToTheLongestAFolderTakesAreWrittenAndReplaced) {
    for (const std::size_t length : {247u, 248u, 251u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path out = folder / (std::string(length - 4, 'n') + ".wav");
        Write(out, "first");
        Write(out, "second");
        EXPECT_EQ(Bytes(out), "second");
        EXPECT_EQ(folder.Names().size(), 1u);
        fs::remove(out);
    }
}

// Until it is put in place, the new file shows under no name, or under its hidden one, and it
// goes with the object.
TEST_P(WholeFileTest, AFileNotPutInPlaceGoesWithoutATrace) {
    const fs::path out = folder / "out.wav";
    MakeFile(out, "older");
    {
        WholeFile file(out.string(), GetParam());
        ASSERT_EQ(::write(file.Descriptor(), "new", 3), 3);
        const std::vector<std::string> names = folder.Names();
        if (GetParam() == WholeFile::Temporary::Named) {
            ASSERT_EQ(names.size(), 2u);
            EXPECT_EQ(names.front().rfind(".out.wav.", 0), 0u) << names.front();
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"out.wav"});
        }
    }
    EXPECT_EQ(Bytes(out), "older");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.wav"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, WholeFileTest,
                         testing::Values(WholeFile::Temporary::UnnamedWherePossible,
                                         WholeFile::Temporary::Named),
                         [](const auto& each) {
                             return each.param == WholeFile::Temporary::Named ? "Named" : "Unnamed";
                         });

}  // namespace
