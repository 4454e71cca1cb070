// The field entry: the parser on the raw bytes, then the same bytes typed as keys into the
// entry at a cursor position taken from the first two bytes. The entry's answer must be what
// the parser makes of the line the keys edit, and the cursor must stay on the screen.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/field_entry.h"
#include "console/keys.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckParse(std::string_view line) {
    const std::optional<std::string> field = console::ParseField(line);
    if (!field) return;
    Check(field->size() <= line.size());
    Check(line.find(*field) != std::string_view::npos);
}

// The line as the entry edits it: Backspace drops a character, Escape the whole line, Tab
// and printable bytes are kept up to the field's length, Enter ends the line.
struct Edited {
    std::string Line;
    bool Ended = false;
};

Edited EditLine(std::string_view keys, std::size_t& used) {
    Edited edited;
    while (used < keys.size()) {
        const auto code = static_cast<unsigned char>(keys[used++]);
        if (code == console::Enter) {
            edited.Ended = true;
            return edited;
        }
        if (code == console::Backspace) {
            if (!edited.Line.empty()) edited.Line.pop_back();
        } else if (code == console::Escape) {
            edited.Line.clear();
        } else if ((code == console::Tab || (code >= 32 && code != 127)) &&
                   edited.Line.size() < console::FieldLength) {
            edited.Line.push_back(static_cast<char>(code));
        }
    }
    return edited;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckParse(bytes);
    if (size < 2) return 0;

    FakeClock clock;
    FakeKeys keys;
    FakeTone tone;
    ScopedConsole console{clock, keys, tone};
    console::Screen& screen = console.TheScreen();
    screen.MoveCursor(data[0] % console::ScreenRows + 1, data[1] % console::ScreenColumns + 1);
    const std::string_view typed = bytes.substr(2);
    keys.Type(typed);

    std::size_t used = 0;
    try {
        for (;;) {
            const std::string field = console::ReadField();
            // Lines the parser refuses are redone; the first it takes is the answer.
            std::optional<std::string> expected;
            for (;;) {
                const Edited edited = EditLine(typed, used);
                Check(edited.Ended);
                expected = console::ParseField(edited.Line);
                if (expected) break;
            }
            Check(field == *expected);
            Check(screen.CursorRow() >= 1 && screen.CursorRow() <= console::ScreenRows);
            Check(screen.CursorColumn() >= 1 && screen.CursorColumn() <= console::ScreenColumns);
        }
    } catch (const ScriptExhausted&) {}
    Check(screen.CursorRow() >= 1 && screen.CursorRow() <= console::ScreenRows);
    Check(screen.CursorColumn() >= 1 && screen.CursorColumn() <= console::ScreenColumns);
    return 0;
}
