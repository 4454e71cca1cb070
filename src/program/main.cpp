#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "audio/output_factory.h"
#include "audio/stderr_capture.h"
#include "console/console.h"
#include "console/setup_error.h"
#include "console/signals.h"
#include "console/trace.h"
#include "devices/real_device.h"
#include "devices/terminal.h"
#include "program/options.h"
#include "program/start.h"
#include "shell/traps.h"

namespace {

struct Outcome {
    int Status = 0;
    std::vector<std::string> Messages;  // for standard error, once the terminal is restored
    bool LeftSoundBehind = false;       // a sound library still busy: end without waiting for it
};

// What the sound libraries said goes to the trace file, where it was asked for; the note says
// where it is, or how to keep it.
std::string WithLibraryText(std::string note, const std::string& said) {
    if (said.empty()) return note;
    std::size_t start = 0;
    while (start < said.size()) {
        std::size_t end = said.find('\n', start);
        if (end == std::string::npos) end = said.size();
        if (end > start) console::trace::Mark("library", said.substr(start, end - start));
        start = end + 1;
    }
    const char* trace = std::getenv("VEKMC1_TRACE");
    if (trace != nullptr && *trace != '\0') {
        return note + " (what the sound libraries said is in the VEKMC1_TRACE file)";
    }
    return note + " (VEKMC1_TRACE=FILE keeps what the sound libraries said)";
}

// Takes the terminal and the sound over for a full-screen run of the body, which ends by a
// ProgramExit (or a signal), and gives them back on every way out: the terminal first, so that
// nothing the sound device does can leave it raw.
void RunOnTerminal(const std::function<void()>& body, Outcome& outcome) {
    const audio::AudioChoice choice = audio::ParseAudioSetting(std::getenv("VEKMC1_AUDIO"));
    devices::Terminal terminal;  // checks for a usable terminal; taken over below
    audio::StandardErrorCapture capture;
    // A device opens once the first screen is up, beside the program, which does not wait.
    std::unique_ptr<audio::AudioOutput> output = audio::OpenAudio(choice);
    // Whatever way this scope is left, the terminal is restored before the output goes.
    struct RestoreFirst {
        devices::Terminal& Terminal;
        ~RestoreFirst() { Terminal.Restore(nullptr, false); }
    } restoreFirst{terminal};
    terminal.TakeOver();
    {
        devices::RealDevice device(terminal, *output);
        console::Session session(device);
        bool quit = false;
        try {
            body();
        } catch (const shell::ProgramExit& exit) {
            outcome.Status = exit.Status;
            if (!exit.Report.empty()) outcome.Messages.push_back(exit.Report);
            quit = true;
        } catch (const console::Interrupted& interrupted) {
            outcome.Status = 128 + interrupted.Signal;
        }
        const console::Screen& finalScreen = session.Get().TheScreen();
        device.Present(finalScreen);
        terminal.Restore(&finalScreen, quit);
    }
    outcome.LeftSoundBehind = !output->Close();
    const std::string note = output->Note();
    const std::string said = capture.Finish();
    if (!note.empty()) outcome.Messages.push_back(WithLibraryText(note, said));
}

void Run(const program::Options& options, Outcome& outcome) {
    switch (options.What) {
    case program::Action::Help: std::fputs(program::HelpText().data(), stdout); return;
    case program::Action::Version: std::fputs(program::VersionText().data(), stdout); return;
    case program::Action::Trainer:
        RunOnTerminal([&] { program::Start(options.CommandLine); }, outcome);
        return;
    case program::Action::Practice:
    case program::Action::Progress:
    case program::Action::Render:
    case program::Action::RenderRandom:
        throw console::SetupError{"vekmc1: this build cannot do that yet"};
    }
}

}  // namespace

int main(int argc, char** argv) {
    Outcome outcome;
    try {
        Run(program::ParseOptions(argc, argv), outcome);
    } catch (const console::SetupError& error) {
        outcome.Status = console::SetupFailureStatus;
        outcome.Messages.push_back(error.Message);
    } catch (const std::exception& error) {
        outcome.Status = 70;
        outcome.Messages.push_back(std::string("vekmc1: unexpected failure: ") + error.what());
    } catch (...) {
        outcome.Status = 70;
        outcome.Messages.push_back("vekmc1: unexpected failure");
    }
    for (const std::string& message : outcome.Messages) {
        std::fputs(message.c_str(), stderr);
        if (message.back() != '\n') std::fputc('\n', stderr);
    }
    if (outcome.LeftSoundBehind) {
        // A thread is still inside a sound library (a server that does not answer): the
        // libraries' own teardown at exit could wait for it, or pull its state away.
        console::trace::Mark("end", "without waiting for the sound library");
        std::fflush(nullptr);
        std::_Exit(outcome.Status);
    }
    return outcome.Status;
}
