// The key mapping of terminal input: records of five bytes, each a character the terminal
// reported (any 32-bit value) or a key it named, mapped to key texts and pumped through the
// keyboard as the terminal's ReadKey would hand them over.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/code_page.h"
#include "console/key_mapping.h"
#include "console/keyboard.h"
#include "console/keys.h"
#include "support/scripted_console.h"

namespace {

using namespace console;

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr int NamedKeys = static_cast<int>(NamedKey::Enter) + 1;

void CheckKeyText(const std::string& text, char32_t character) {
    if (character < 128) {
        Check(text.size() == 1);
        Check(static_cast<unsigned char>(text[0]) == (character == 127 ? Backspace : character));
    } else if (text.empty()) {
        Check(!CodePageByte(character));
    } else {
        Check(text.size() == 1 && static_cast<unsigned char>(text[0]) >= 128);
        Check(UnicodeGlyph(static_cast<unsigned char>(text[0])) == character);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing_support::ProgramRun run;
    Keyboard& keyboard = run.console.Keyboard();
    bool f9 = false;
    bool f10 = false;
    std::size_t ordinary = 0;
    for (std::size_t index = 0; index + 5 <= size; index += 5) {
        std::uint32_t value = 0;
        std::memcpy(&value, data + index + 1, sizeof value);
        std::string text;
        if (data[index] & 1) {
            const auto key = static_cast<NamedKey>(value % NamedKeys);
            text = KeyTextFor(key);
            Check(text.size() == 1 || IsExtendedKey(text));
        } else {
            text = KeyTextFor(static_cast<char32_t>(value));
            CheckKeyText(text, static_cast<char32_t>(value));
        }
        if (text.empty()) continue;
        if (text == ExtendedKey(scan::F9)) {
            f9 = true;
        } else if (text == ExtendedKey(scan::F10)) {
            f10 = true;
        } else {
            ++ordinary;
        }
        run.keys.PressAt(ClockTick(0), text);
        // The terminal is read in bursts; the second byte of a record decides where one ends.
        if (data[index] & 2) keyboard.Pump();
    }
    keyboard.Pump();
    Check(run.keys.Empty());
    std::size_t taken = 0;
    while (!keyboard.TakeKey().empty()) ++taken;
    Check(taken <= Keyboard::BufferSize && taken <= ordinary);
    int functionKeys = 0;
    while (const auto key = keyboard.TakeFunctionKey()) {
        Check(*key == FunctionKey::F9 ? f9 : f10);
        ++functionKeys;
    }
    Check(functionKeys <= 2);
    Check(functionKeys == 0 || f9 || f10);
    return 0;
}
