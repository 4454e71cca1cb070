#include "modes/sentence_to_morse.h"

#include <string>

#include "console/console.h"
#include "modes/layout.h"
#include "morse/sender.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/traps.h"

namespace modes {

using namespace console;

void SentenceToMorse() {
    shell::DrawFrame();
    MoveCursor(2, 10);
    WriteLine("You have chosen to change a sentence into morse...");
    MoveCursor(4, 2);
    WriteLine("Enter a sentence to change into morse...:");
    MoveCursor(5, 2);
    const std::string sentence = ReadField();
    shell::PollEvents();
    morse::Sender sender = morse::CurrentSender();
    const std::size_t length = sentence.size();
    for (std::size_t i = 1; i <= length; ++i) {
        shell::PollEvents();
        sender.Send(morse::TextSending(sentence[i - 1]), [&](const std::string& character) {
            MoveCursor(SpelledRow(i, 7), SpelledColumn(i), 0);
            WriteLine(character);
        });
    }
    MoveCursor(CursorRow(), 2);
    WriteLine("Press any key to continue...");
    shell::GetKey(shell::AnyKey);
}

}  // namespace modes
