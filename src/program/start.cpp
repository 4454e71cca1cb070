#include "program/start.h"

#include "console/console.h"
#include "console/palette.h"
#include "program/command_line.h"
#include "program/main_menu.h"
#include "shell/error_handler.h"
#include "shell/settings.h"
#include "shell/traps.h"

namespace program {

using namespace shell;

namespace {

void SetStartValues(std::string_view commandLine) {
    Settings& settings = CurrentSettings();
    // Taken before the first step boundary: an F9 pressed as the program starts goes to the
    // menu at once, and the menu must show the set the program was started with.
    settings.CharacterSet = CharacterSetFromCommandLine(commandLine);
    {
        // So are the resting colours, or that first menu would be drawn in grey on black.
        const ScopedTrapSilence untilTheColoursAreSet;
        console::SetColours(console::LightCyan, console::Blue);
    }
    PollEvents();
    settings.CharacterSpacing = 3;
    PollEvents();
    settings.CharacterGap = console::ClockTick(18.2f);
    PollEvents();
    settings.GroupSpacing = 3;
    PollEvents();
    settings.GroupGap = console::ClockTick(18.2f);
}

}  // namespace

void Start(std::string_view commandLine) {
    InstallTraps();
    RunHandlingErrors([&] { SetStartValues(commandLine); });
    MainMenu();
}

}  // namespace program
