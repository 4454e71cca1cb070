#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/setup_error.h"
#include "console/signals.h"
#include "console/sound_settings.h"
#include "console/standard_descriptors.h"
#include "console/trace.h"
#include "devices/real_device.h"
#include "devices/signal_watch.h"
#include "devices/terminal.h"
#include "drills/instant_record.h"
#include "drills/instant_session.h"
#include "drills/race_session.h"
#include "practice/progress_file.h"
#include "practice/progress_report.h"
#include "practice/session.h"
#include "program/command_line.h"
#include "program/options.h"
#include "program/settings_file.h"
#include "program/start.h"
#include "render/render.h"
#include "shell/traps.h"
#include "sound_outputs/output_factory.h"
#include "sound_outputs/stderr_capture.h"

namespace {

struct Outcome {
    int Status = 0;
    std::vector<std::string> Messages;  // for standard error, once the terminal is restored
    bool LeftSoundBehind = false;       // a sound library still busy: end without waiting for it
    int Signal = 0;                     // the signal that ended the run, to end by in turn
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
    if (console::trace::Writing()) {
        return note + " (what the sound libraries said is in the VEKMC1_TRACE file)";
    }
    return note + " (VEKMC1_TRACE=FILE keeps what the sound libraries said)";
}

// Takes the terminal and the sound over for a full-screen run of the body, which ends by a
// ProgramExit (or a signal), and gives them back on every way out: the terminal first, so that
// nothing the sound device does can leave it raw. Every screen sounds as the sound options ask;
// without them nothing of the sound is touched. Only the trainer keeps its final screen on the
// terminal; any other session leaves the terminal as it found it.
void RunOnTerminal(const std::function<void()>& body, const console::SoundSettings& sound,
                   Outcome& outcome, devices::ScreenUse use = devices::ScreenUse::Alternate) {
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
    terminal.TakeOver(use);
    {
        devices::RealDevice device(terminal, *output, sound);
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
            outcome.Signal = interrupted.Signal;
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

practice::PracticeRequest PracticeRequestFrom(const program::Options& options) {
    practice::PracticeRequest request;
    request.What = options.Material;
    request.TextFile = options.TextFile;
    request.Lesson = options.Lesson;
    request.Set = options.Set.value_or("");
    request.GroupSize = options.GroupSize;
    request.Groups = options.Groups;
    request.Spacing = options.Spacing.value_or(practice::DefaultSpacing);
    request.GroupSpacing = options.GroupSpacing.value_or(practice::DefaultGroupSpacing);
    request.Seed = options.Seed;
    request.Sound = options.Sound;
    request.ProgressFolder = practice::ProgressFolder();
    request.StartedAt = practice::LocalTimeText(std::chrono::system_clock::now());
    return request;
}

drills::RaceRequest RaceRequestFrom(const program::Options& options) {
    drills::RaceRequest request;
    request.Kind = options.Material == practice::Material::Words ? drills::RaceKind::Words
                                                                 : drills::RaceKind::Calls;
    request.StartSpeed = console::CharacterSpeed(options.Sound);
    request.Sound = options.Sound;
    request.Seed = options.Seed;
    request.StateFolder = practice::ProgressFolder();
    request.StartedAt = practice::LocalTimeText(std::chrono::system_clock::now());
    return request;
}

drills::InstantRequest InstantRequestFrom(const program::Options& options) {
    drills::InstantRequest request;
    request.Lesson = options.Lesson;
    request.Set = options.Set.value_or("");
    request.Sound = options.Sound;
    request.Seed = options.Seed;
    request.ProgressFolder = practice::ProgressFolder();
    request.StartedAt = practice::LocalTimeText(std::chrono::system_clock::now());
    return request;
}

// The report goes to standard output as it is, never through the terminal's screen: glyphs
// and colour only on a UTF-8 terminal, so that a pipe or a file gets plain text.
void PrintProgress(Outcome& outcome) {
    std::setlocale(LC_ALL, "");
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    const bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    winsize size{};
    const int columns =
        terminal && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    drills::InstantHistory instant;
    const practice::ReportPart instantPart = drills::InstantReportPart(instant);
    const practice::PrintedReport report = practice::ReportOnProgress(
        practice::ProgressFolder(), {terminal && utf8, terminal && utf8, columns}, &instantPart);
    std::fputs(report.Output.c_str(), stdout);
    std::fflush(stdout);
    if (!report.Note.empty()) outcome.Messages.push_back(report.Note);
    outcome.Status = report.Status;
}

// A render never takes the terminal over; only the terminating signals are watched, so that
// an interrupted render can take its unfinished file away.
void RunRender(const program::Options& options, Outcome& outcome) {
    render::Request request;
    if (options.What == program::Action::Render) {
        request.Input = options.Input;
    } else {
        request.Count = options.Count;
        request.CharacterSet = program::CharacterSetFromCommandLine(options.CommandLine);
        request.Seed = options.Seed;
    }
    request.Output = options.Output;
    request.Bitrate = options.Bitrate;
    request.Quality = options.Quality;
    request.Chapters = options.Chapters;
    request.SplitMinutes = options.SplitMinutes;
    request.Jobs = options.Jobs;
    request.Spacing = options.Spacing;
    request.GroupSpacing = options.GroupSpacing;
    request.Sound = options.Sound;
    const devices::SignalWatch signals;
    const render::Outcome rendered =
        render::Render(request, [&] { return signals.TerminatingSignal(); });
    outcome.Status = rendered.Status;
    if (const int signal = signals.TerminatingSignal();
        signal != 0 && rendered.Status == 128 + signal) {
        outcome.Signal = signal;
    }
    if (!rendered.Message.empty()) outcome.Messages.push_back(rendered.Message);
    if (!rendered.Sent.empty() &&
        (std::fputs(rendered.Sent.c_str(), stdout) < 0 || std::fflush(stdout) != 0)) {
        outcome.Status = 1;
        outcome.Messages.push_back("vekmc1: the characters sent could not be written out");
    }
}

void Run(const program::Options& options, Outcome& outcome) {
    switch (options.What) {
    case program::Action::Help: std::fputs(program::HelpText().c_str(), stdout); return;
    case program::Action::Version: std::fputs(program::VersionText().data(), stdout); return;
    case program::Action::Trainer:
        RunOnTerminal([&] { program::Start(options.CommandLine); }, options.Sound, outcome,
                      devices::ScreenUse::Normal);
        return;
    case program::Action::Practice: {
        const practice::PracticeRequest request = PracticeRequestFrom(options);
        // The material is had before the screen is taken, or refused while it is the shell's.
        practice::PreparedPractice prepared = practice::PreparePractice(request);
        RunOnTerminal([&] { practice::RunPractice(request, prepared); }, options.Sound, outcome);
        return;
    }
    case program::Action::Race: {
        const drills::RaceRequest request = RaceRequestFrom(options);
        RunOnTerminal([&] { drills::RunRace(request); }, options.Sound, outcome);
        return;
    }
    case program::Action::Instant: {
        const drills::InstantRequest request = InstantRequestFrom(options);
        RunOnTerminal([&] { drills::RunInstant(request); }, options.Sound, outcome);
        return;
    }
    case program::Action::Progress: PrintProgress(outcome); return;
    case program::Action::Render:
    case program::Action::RenderRandom: RunRender(options, outcome); return;
    }
}

// Written before the run, so that a run ended by a signal has kept them too; a file that
// cannot be written costs the run nothing, and says why once the run is over.
std::string SaveSettings(const program::Options& options) {
    if (!options.SaveSettings) return {};
    const std::string problem =
        program::SaveSettingsFile(options.SaveSettings->File, options.SaveSettings->Text);
    if (problem.empty()) return {};
    return "vekmc1: the settings were not kept: " + problem;
}

}  // namespace

int main(int argc, char** argv) {
    console::OpenMissingStandardDescriptors();
    Outcome outcome;
    std::string notKept;
    try {
        const std::string traceRefused = console::trace::Refusal();
        if (!traceRefused.empty()) throw console::SetupError{traceRefused};
        const program::Options options = program::ParseOptions(argc, argv, program::SettingsFile());
        notKept = SaveSettings(options);
        Run(options, outcome);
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
    if (!notKept.empty()) {
        if (outcome.Status == 0) outcome.Status = 1;
        outcome.Messages.push_back(notKept);
    }
    for (const std::string& message : outcome.Messages) {
        std::fputs(message.c_str(), stderr);
        if (message.back() != '\n') std::fputc('\n', stderr);
    }
    // Like the sound library's teardown below, nothing more is waited for.
    if (outcome.Signal != 0) console::EndBySignal(outcome.Signal);
    if (outcome.LeftSoundBehind) {
        // A thread is still inside a sound library (a server that does not answer): the
        // libraries' own teardown at exit could wait for it, or pull its state away.
        console::trace::Mark("end", "without waiting for the sound library");
        std::fflush(nullptr);
        std::_Exit(outcome.Status);
    }
    return outcome.Status;
}
