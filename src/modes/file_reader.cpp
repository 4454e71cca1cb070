#include "modes/file_reader.h"

#include <chrono>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/text_file.h"
#include "modes/layout.h"
#include "morse/sender.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/traps.h"

namespace modes {

namespace {

using namespace console;
using shell::PollEvents;

constexpr int FirstLineRow = 3;
constexpr int LastLineRow = 23;
// The head starts at column 20 and the name at column 36; a longer name is shortened at its
// start, so the head ends by column 79.
constexpr std::size_t LongestShownName = 45;
constexpr std::size_t ShortenedNameLength = 44;
// Between runs of NUL bytes from a device, which may never end: a run takes about a millisecond.
constexpr auto RestOnEndlessNothing = std::chrono::milliseconds(50);

std::string ShownName(const std::string& fileName) {
    if (fileName.size() <= LongestShownName) return fileName;
    return "..." + fileName.substr(fileName.size() - (ShortenedNameLength - 3));
}

class Pages {
public:
    explicit Pages(std::string fileName) : m_shownName(ShownName(fileName)) {}

    void DrawHead() {
        shell::DrawFrame();
        MoveCursor(2, 20);
        WriteLine("The contents of " + m_shownName);
        PollEvents();
        m_row = FirstLineRow;
    }

    // Moves to the next row of the page, breaking the page when it is full.
    void NextRow() {
        PollEvents();
        ++m_row;
        if (m_row > LastLineRow) BreakPage();
    }

    int Row() const { return m_row; }

private:
    void BreakPage() {
        MoveCursor(24, 2);
        WriteText("Press any key for next page");
        shell::GetKey(shell::AnyKey);
        ClearScreen();
        DrawHead();
    }

    std::string m_shownName;
    int m_row = FirstLineRow;
};

// Sends one line: each character at its column, a line longer than 79 characters going on at
// column 2 of the rows below, each such row a row of the page.
void ReadLine(TextFile& file, Pages& pages) {
    morse::Sender sender = morse::CurrentSender();
    file.BeginLine();
    for (std::size_t k = 1;; ++k) {
        shell::ArmMenuKey();
        const std::optional<unsigned char> next = file.NextCharacter();
        if (!next) break;
        if (k > 1 && (k - 1) % CharactersPerRow == 0) pages.NextRow();
        sender.Send(morse::TextSending(static_cast<char>(*next)),
                    [&](const std::string& character) {
                        MoveCursor(pages.Row(), SpelledColumn(k), 0);
                        WriteGlyphLine(character);
                    });
    }
    pages.NextRow();
}

}  // namespace

void FileReader() {
    shell::DrawFrame();
    MoveCursor(2, 22);
    WriteLine("File Reader");
    MoveCursor(4, 2);
    WriteLine("Enter full name, (and path if needed), of file to load : ");
    MoveCursor(5, 2);
    const std::string fileName = ReadField();
    {
        TextFile file(fileName);
        // Pages of NUL bytes show nothing, so nothing would wait and show the screen: after each
        // run of them the screen gets its turn, and a device, which has no size and may never
        // end, is read in steps with a rest between, so that it does not take a whole core.
        file.WhenNothingComes(
            [&file] { Rest(file.Size() ? std::chrono::milliseconds(0) : RestOnEndlessNothing); });
        Pages pages(fileName);
        pages.DrawHead();
        do {
            ReadLine(file, pages);
        } while (file.DataLeft());
    }
    MoveCursor(CursorRow(), 2);
    WriteLine("Press any key to continue...");
    shell::GetKey(shell::AnyKey);
}

}  // namespace modes
