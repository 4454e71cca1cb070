#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>

#include "audio/tone.h"
#include "sound_outputs/wav_output.h"
#include "support/sleeping_waiter.h"
#include "support/temporary_folder.h"

namespace {

using console::ClockTick;
using testing_support::SleepingWaiter;
using testing_support::TemporaryFolder;

// The file size limit stands in for a disk that fills up during the run, so the test runs as
// any user; the limit is given back however the test ends.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) : m_handler(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit small = m_previous;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int);
};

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

}  // namespace
