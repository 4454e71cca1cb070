#include "console/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the descriptor is /dev/null, open for reading alone or writing alone as asked.
bool IsNull(int descriptor, int accessMode) {
    struct stat null {};
    struct stat open {};
    return ::stat("/dev/null", &null) == 0 && ::fstat(descriptor, &open) == 0 &&
           S_ISCHR(open.st_mode) && open.st_rdev == null.st_rdev &&
           (::fcntl(descriptor, F_GETFL) & O_ACCMODE) == accessMode;
}

// In a child of its own, which may close what the test program needs: standard input and
// error closed, standard output left as a pipe that must stay as it is.
TEST(StandardDescriptorsTest, TheClosedOnesAreOpenedOnDevNullAndTheOthersLeftAlone) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipe[1], STDOUT_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ::close(STDIN_FILENO);
        ::close(STDERR_FILENO);
        console::OpenMissingStandardDescriptors();
        struct stat output {};
        const bool outputKept = ::fstat(STDOUT_FILENO, &output) == 0 && S_ISFIFO(output.st_mode);
        const int failures = (IsNull(STDIN_FILENO, O_RDONLY) ? 0 : 1) | (outputKept ? 0 : 2) |
                             (IsNull(STDERR_FILENO, O_WRONLY) ? 0 : 4);
        ::_exit(failures);
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: input, 2: output, 4: error";
}

}  // namespace
