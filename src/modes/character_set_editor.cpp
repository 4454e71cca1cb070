#include "modes/character_set_editor.h"

#include <string>

#include "console/console.h"
#include "console/start_file.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/settings.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace modes {

using namespace console;
using shell::PollEvents;

// The start file starts the program again with the set on its command line.
constexpr const char* StartFileName = "start.bat";
constexpr const char* StartCommand = "vekmc1 ";

void CharacterSetEditor() {
    shell::Settings& settings = shell::CurrentSettings();
    shell::DrawFrame();
    MoveCursor(2, 24);
    WriteLine("New Caracter Set");
    MoveCursor(4, 2);
    WriteLine("Current Caracter Set to be used in random character generation is:");
    MoveCursor(5, 2);
    WriteLine(settings.CharacterSet);
    MoveCursor(7, 2);
    WriteLine("Please enter new set up to 36 Characters. (Leave blank to return to default):");
    MoveCursor(8, 2);
    const std::string entered = ReadField();
    PollEvents();
    if (entered.empty()) {
        WriteText("Keep the previous set (Y) or return to default (N):");
        if (shell::GetKey(shell::YesOrNo) == "N") {
            PollEvents();
            settings.CharacterSet = shell::DefaultCharacterSet;
        }
    } else {
        settings.CharacterSet = entered;
    }
    PollEvents();
    if (settings.CharacterSet.size() > shell::CharacterSetLength) {
        settings.CharacterSet.resize(shell::CharacterSetLength);
    }
    PollEvents();
    settings.CharacterSet = shell::UpperCase(settings.CharacterSet);
    WriteStartFile(StartFileName, StartCommand + settings.CharacterSet);
}

}  // namespace modes
