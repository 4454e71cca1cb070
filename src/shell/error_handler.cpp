#include "shell/error_handler.h"

#include "console/console.h"
#include "console/program_error.h"
#include "shell/settings.h"
#include "shell/traps.h"

namespace shell {

namespace {
constexpr int FatalStatus = 1;

std::string Report(int number, const std::string& cause) {
    std::string report =
        "vekmc1: error " + std::to_string(number) + " (" + console::ErrorName(number) + ")";
    if (!cause.empty()) report += ": " + cause;
    return report;
}

// The fatal message's prompt has one way on, the end. F9 and F10 are not acted on as traps
// here, but they are keys the learner presses to get out, so they end the wait as any key
// does: the end is the fatal one, with its status and report, since the message has said Bye.
void AwaitAnyKeyOrFunctionKey() {
    for (;;) {
        if (!console::PollKey().empty() || console::TakeFunctionKey()) return;
        console::AwaitKey();
    }
}
}  // namespace

void HandleError(int number, const std::string& cause) {
    if (number == console::FileNotFound) {
        Settings& settings = CurrentSettings();
        if (settings.CharacterSet.empty()) settings.CharacterSet = DefaultCharacterSet;
        return;
    }
    ScopedTrapSilence silence;
    console::WriteLine("Looks like I've encountered an unexpected error. Bye");
    console::WriteLine("Press any key to continue");
    AwaitAnyKeyOrFunctionKey();
    QuitProgram(FatalStatus, Report(number, cause));
}

}  // namespace shell
