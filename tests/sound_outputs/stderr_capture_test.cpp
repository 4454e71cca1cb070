#include "sound_outputs/stderr_capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

std::string DescriptorTarget(int descriptor) {
    char target[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// What the sound libraries print while the screen is the program's goes to a file in memory,
// not to the terminal and not to any folder (a /tmp that cannot be written makes no
// difference); afterwards standard error is itself again, and the text is kept, its last
// LongestText bytes when there is more.
TEST(StandardErrorCaptureTest, KeepsWhatIsSaidInMemoryAndGivesStandardErrorBack) {
    struct stat before {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &before), 0);
    std::string said;
    {
        audio::StandardErrorCapture capture;
        EXPECT_EQ(DescriptorTarget(STDERR_FILENO).rfind("/memfd:", 0), 0u)
            << DescriptorTarget(STDERR_FILENO);
        std::fputs("ALSA lib conf.c: Cannot access file\n", stderr);
        const std::string flood(audio::StandardErrorCapture::LongestText, 'x');
        ASSERT_EQ(::write(STDERR_FILENO, flood.data(), flood.size()),
                  static_cast<ssize_t>(flood.size()));
        std::fputs("the last line\n", stderr);
        said = capture.Finish();
    }
    struct stat after {};
    ASSERT_EQ(::fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
    ASSERT_EQ(said.size(), audio::StandardErrorCapture::LongestText);
    EXPECT_EQ(said.substr(said.size() - 14), "the last line\n");
}

}  // namespace
