#include "shell/prompts.h"

#include <cfloat>
#include <cmath>

#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "shell/text.h"

namespace shell {

namespace {

std::string WaitForAnyKey() {
    for (;;) {
        if (std::string key = console::PollKey(); !key.empty()) return key;
        console::AwaitKey();
    }
}

bool Accepts(int mode, const std::string& key) {
    if (mode == YesOrNo) return key == "Y" || key == "N";
    return key == "L" || key == "N" || key == "M";
}

}  // namespace

std::string GetKey(int mode) {
    for (;;) {
        const std::string key = UpperCase(WaitForAnyKey());
        if (mode != YesOrNo && mode != LettersNumbersOrMixed) return key;
        if (Accepts(mode, key)) {
            console::WriteLine(key);
            return key;
        }
    }
}

float ReadNumber() {
    const int row = console::CursorRow();
    const int firstColumn = console::CursorColumn();
    std::string digits;
    for (;;) {
        const std::string key = WaitForAnyKey();
        const auto code = static_cast<unsigned char>(key[0]);
        const int nextColumn = firstColumn + static_cast<int>(digits.size());
        if (code >= '0' && code <= '9') {
            if (nextColumn > console::ScreenColumns) continue;
            digits += key;
            console::WriteText(key);
        } else if (code == console::Enter) {
            break;
        } else if (code == console::Backspace && !digits.empty()) {
            console::MoveCursor(row, nextColumn - 1);
            console::WriteText(" ");
            console::MoveCursor(row, nextColumn - 1);
            digits.pop_back();
        }
    }
    double value = 0.0;
    for (const char digit : digits) value = value * 10.0 + (digit - '0');
    return static_cast<float>(std::min(std::floor(value), static_cast<double>(FLT_MAX)));
}

}  // namespace shell
