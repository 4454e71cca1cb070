#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "audio/tone.h"
#include "audio/wav_output.h"
#include "support/file_size_limit.h"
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

}  // namespace
