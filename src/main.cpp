#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "console/audio_output.h"
#include "console/console.h"
#include "console/real_device.h"
#include "console/setup_error.h"
#include "console/signals.h"
#include "console/terminal.h"
#include "shell/command_line.h"
#include "shell/start.h"
#include "shell/traps.h"

namespace {

struct Outcome {
    int Status = 0;
    std::vector<std::string> Messages;  // for standard error, once the terminal is restored
};

void RunProgram(const std::string& commandLine, Outcome& outcome) {
    const console::AudioChoice choice = console::ParseAudioSetting(std::getenv("VEKMC1_AUDIO"));
    console::Terminal terminal;  // checks for a usable terminal; taken over below
    console::StandardErrorCapture capture;
    std::unique_ptr<console::AudioOutput> audio = console::OpenAudio(choice);
    std::string note = audio->Note();
    terminal.TakeOver();
    {
        console::RealDevice device(terminal, *audio);
        console::Session session(device);
        bool quit = false;
        try {
            shell::Start(commandLine);
        } catch (const shell::ProgramExit& exit) {
            outcome.Status = exit.Status;
            if (!exit.Report.empty()) outcome.Messages.push_back(exit.Report);
            quit = true;
        } catch (const console::Interrupted& interrupted) {
            outcome.Status = 128 + interrupted.Signal;
        }
        const console::Screen& finalScreen = session.Get().TheScreen();
        device.Present(finalScreen);
        if (note.empty()) note = audio->Note();  // a device that failed during the run
        audio.reset();  // the sound stops before the terminal is restored
        terminal.Restore(&finalScreen, quit);
    }
    const std::string said = capture.Finish();
    if (!note.empty()) {
        outcome.Messages.push_back(note);
        if (!said.empty()) outcome.Messages.push_back(said);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string commandLine = shell::CommandLineText(argc, argv);
    if (const auto option = shell::OptionText(commandLine)) {
        std::fputs(option->data(), stdout);
        return 0;
    }
    Outcome outcome;
    try {
        RunProgram(commandLine, outcome);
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
    return outcome.Status;
}
