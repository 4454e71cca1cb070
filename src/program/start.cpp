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

std::string_view HelpText() {
    return "Usage: vekmc1 [CHARACTER-SET]\n"
           "       vekmc1 --help | --version\n"
           "\n"
           "A full-screen Morse code trainer. CHARACTER-SET (up to 36 characters, upper-cased)\n"
           "is the set that random character groups are drawn from; without it the letters\n"
           "A to Z and the figures are used. The set editor writes it to start.bat.\n"
           "\n"
           "Keys: F9 returns to the main menu from anywhere, F10 ends the program.\n"
           "\n"
           "Environment:\n"
           "  VEKMC1_AUDIO    auto (default), none, or wav:PATH to also record the sound\n"
           "  VEKMC1_CONTACT  the contact address shown in the about box\n";
}

std::string_view VersionText() { return "vekmc1 " VEKMC1_VERSION "\n"; }

std::optional<std::string_view> OptionText(std::string_view commandLine) {
    if (commandLine == "--help") return HelpText();
    if (commandLine == "--version") return VersionText();
    return std::nullopt;
}

}  // namespace program
