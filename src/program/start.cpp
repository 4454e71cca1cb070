#include "program/start.h"

#include <new>
#include <stdexcept>

#include "console/console.h"
#include "program/command_line.h"
#include "program/main_menu.h"
#include "shell/error_handler.h"
#include "shell/settings.h"
#include "shell/traps.h"

namespace program {

using namespace shell;

namespace {

void SetStartValues(std::string_view commandLine) {
    console::SetColours(11, 1);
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
    try {
        SetStartValues(commandLine);
    } catch (const MenuReturn&) {
    } catch (const ProgramError& error) {
        HandleError(error.Number, error.Cause);
    } catch (const std::bad_alloc&) {
        HandleError(console::OutOfMemory, "out of memory");
    }
    MainMenu();
}

}  // namespace program
