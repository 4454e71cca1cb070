#include "shell/error_handler.h"

#include "console/console.h"
#include "console/program_error.h"
#include "shell/prompts.h"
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
    GetKey(AnyKey);
    QuitProgram(FatalStatus, Report(number, cause));
}

}  // namespace shell
