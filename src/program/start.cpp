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
    console::SetColours(console::LightCyan, console::Blue);
    Settings& settings = CurrentSettings();
    PollEvents();
    settings.CharacterSpacing = 3;
    PollEvents();
    settings.CharacterGap = console::ClockTick(18.2f);
    PollEvents();
    settings.GroupSpacing = 3;
    PollEvents();
    settings.GroupGap = console::ClockTick(18.2f);
    PollEvents();
    settings.CharacterSet = CharacterSetFromCommandLine(commandLine);
}

}  // namespace

void Start(std::string_view commandLine) {
    InstallTraps();
    RunHandlingErrors([&] { SetStartValues(commandLine); });
    MainMenu();
}

}  // namespace program
