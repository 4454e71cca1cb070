#include "modes/character_set_editor.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/code_page.h"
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

namespace {

// The start file starts the program again with the set on its command line.
constexpr const char* StartFileName = "start.bat";
constexpr const char* StartCommand = "vekmc1 ";

bool IsLetterOrFigure(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9');
}

// The set as a POSIX shell must be given it to hand it back unchanged and run nothing else.
// Letters and figures in words parted by single blanks are written as they are, as they always
// were: the shell splits them into words and the command line joins the words with one blank
// again. Anything else goes in single quotes, where the shell gives every character its own
// meaning, and a quote inside is closed, given escaped, and opened again.
std::string ShellWords(std::string_view set) {
    const bool plain = !set.empty() && set.front() != ' ' && set.back() != ' ' &&
                       set.find("  ") == std::string_view::npos &&
                       std::all_of(set.begin(), set.end(), [](char character) {
                           return character == ' ' || IsLetterOrFigure(character);
                       });
    if (plain) return std::string{set};
    std::string quoted = "'";
    for (const char character : set) {
        if (character == '\'') {
            quoted += "'\\''";
        } else {
            quoted += character;
        }
    }
    return quoted + "'";
}

}  // namespace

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
    // Written in the user's encoding, as the command line is read.
    WriteStartFile(StartFileName, StartCommand + ShellWords(UserText(settings.CharacterSet)));
}

}  // namespace modes
