#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "audio/tone.h"
#include "console/setup_error.h"
#include "sound_outputs/wav_output.h"
#include "support/file_size_limit.h"
#include "support/open_beside_a_pipe.h"
#include "support/sleeping_waiter.h"
#include "support/temporary_folder.h"

namespace {

using console::ClockTick;
using testing_support::ScopedFileSizeLimit;
using testing_support::SleepingWaiter;
using testing_support::TemporaryFolder;

// The output's thread writes the file while the program thread asks for the note, as the
// program does once the run is over and, without a note yet, again before the output goes.
// A write that fails midway must reach the note, and reading it must not race the thread.
TEST(WavOutputTest, AWriteThatFailsDuringTheRunIsToldInTheNote) {
    const TemporaryFolder folder("vekmc1-wav-");
    const std::string path = (folder / "run.wav").string();
    std::string note;
    {
        const ScopedFileSizeLimit limit(8192);  // a few blocks of samples
        std::unique_ptr<audio::AudioOutput> output = audio::OpenWavOutput(path);
        SleepingWaiter waiter;
        audio::ToneService service(output->Queue(), waiter);
        const auto giveUp = console::Clock::now() + std::chrono::seconds(20);
        while ((note = output->Note()).empty() && console::Clock::now() < giveUp) {
            service.PlayNote(950, ClockTick(1));
        }
    }
    EXPECT_NE(note.find("could not be written completely"), std::string::npos) << note;
    EXPECT_NE(note.find(path), std::string::npos) << note;
}

// A named pipe as the recording held the program in its open, before the first screen, until
// someone read the pipe. Now the file is opened without waiting, and a pipe, with a reader or
// without, or a device, is refused with the one line of a setting that cannot be used.
TEST(WavOutputTest, ARecordingThatIsNoRegularFileIsRefusedWithoutWaiting) {
    const TemporaryFolder folder("vekmc1-wav-");
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* Name;
        std::string Path;
        bool Read;  // someone holds the pipe open for reading
    };
    const Case cases[] = {
        {"a named pipe that no one reads", pipe, false},
        {"a named pipe being read", pipe, true},
        {"a device", "/dev/null", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const auto opening =
            testing_support::OpenBesideAPipe(pipe, test.Read, [&]() -> std::string {
                try {
                    audio::OpenWavOutput(test.Path);
                } catch (const console::SetupError& error) {
                    return error.Message;
                }
                return "";
            });
        EXPECT_TRUE(opening.Returned) << "the open waited for a reader";
        EXPECT_EQ(opening.Given,
                  "vekmc1: cannot write the WAV file '" + test.Path + "': not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

}  // namespace
