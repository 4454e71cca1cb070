#include "program/main_menu.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/palette.h"
#include "console/program_error.h"
#include "modes/about_screen.h"
#include "modes/character_learning.h"
#include "modes/character_set_editor.h"
#include "modes/file_reader.h"
#include "modes/random_characters.h"
#include "modes/sentence_to_morse.h"
#include "shell/error_handler.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/settings.h"
#include "shell/traps.h"

namespace program {

using namespace shell;

namespace {

using namespace console;

// Entries 2 and 4 end in six blanks, so a highlighted entry is a bar as wide as the others.
constexpr std::array<std::string_view, 5> CharacterList = {
    "[A] 1 - Min", "[B] 2      ", "[C] 3 - Mid", "[D] 4      ", "[E] 5 - Max"};
constexpr std::array<std::string_view, 5> GroupList = {"[F] 1 - Min", "[G] 2      ", "[H] 3 - Mid",
                                                       "[I] 4      ", "[J] 5 - Max"};

void DrawSpacingList(const std::array<std::string_view, 5>& entries, int level, int column) {
    for (int k = 1; k <= 5; ++k) {
        if (level == k) SetColours(Yellow, Red);
        MoveCursor(15 + k, column);
        WriteLine(entries[static_cast<std::size_t>(k - 1)]);
        SetColours(LightCyan, Blue);
    }
}

void DrawMenu() {
    const Settings& settings = CurrentSettings();
    DrawFrame();
    SetColours(Yellow, Blue);
    MoveCursor(2, 22);
    WriteLine("Welcome To Vek's Morse-Code Program");
    SetColours(LightCyan, Blue);
    MoveCursor(4, 2);
    WriteLine("You have these choices;");
    MoveCursor(5, 2);
    WriteLine("1) Change characters into Morse-Code");
    MoveCursor(6, 2);
    WriteLine("2) Change a sentence into Morse-code");
    MoveCursor(7, 2);
    WriteLine("3) Read a text file into Morse-Code");
    MoveCursor(8, 2);
    WriteLine("4) Generate random characters in Morse-Code");
    MoveCursor(9, 2);
    WriteLine("5) New Random Character Set (Currently: " + settings.CharacterSet + ")");
    MoveCursor(10, 2);
    WriteLine("6) About this program");
    MoveCursor(11, 2);
    WriteLine("Q) Quit");
    MoveCursor(24, 2);
    WriteText("At any time you can press");
    SetColours(Yellow, Blue);
    WriteText(" F9");
    SetColours(LightCyan, Blue);
    WriteText(" to quit to this menu or");
    SetColours(Yellow, Blue);
    WriteText(" F10");
    SetColours(LightCyan, Blue);
    WriteText(" to quit this program.");
    MoveCursor(15, 10);
    WriteLine("Character Spacing");
    DrawSpacingList(CharacterList, settings.CharacterSpacing, 10);
    MoveCursor(15, 50);
    WriteLine("Group Spacing");
    DrawSpacingList(GroupList, settings.GroupSpacing, 50);
    MoveCursor(12, 2);
    WriteText("What is your choice?");
    SetColours(Yellow, Blue);
    MoveCursor(12, 22);
    WriteText(" [ ]");
}

void Dispatch(const std::string& key) {
    if (key == "1") {
        modes::CharacterLearning();
    } else if (key == "2") {
        modes::SentenceToMorse();
    } else if (key == "3") {
        modes::FileReader();
    } else if (key == "4") {
        modes::RandomCharacters();
    } else if (key == "5") {
        modes::CharacterSetEditor();
    } else if (key == "6") {
        modes::AboutScreen();
    } else if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'E') {
        SetCharacterSpacing(key[0] - 'A' + 1);
    } else if (key.size() == 1 && key[0] >= 'F' && key[0] <= 'J') {
        SetGroupSpacing(key[0] - 'F' + 1);
    } else if (key == "Q") {
        QuitProgram();
    }
}

void RunMenuOnce() {
    DrawMenu();
    SetColours(LightCyan, Blue);
    MoveCursor(12, 24, 1);
    Dispatch(GetKey(AnyKey));
}

}  // namespace

void MainMenu() {
    for (;;) RunHandlingErrors(RunMenuOnce);
}

}  // namespace program
