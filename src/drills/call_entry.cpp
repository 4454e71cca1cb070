#include "drills/call_entry.h"

#include "console/console.h"
#include "console/keys.h"
#include "morse/signs.h"
#include "shell/text.h"

namespace drills {

namespace {
const std::string F6 = console::ExtendedKey(console::scan::F1 + 5);
}  // namespace

CallEntry::CallEntry(int row, int column) : m_row(row), m_column(column) {}

void CallEntry::Take(const std::string& key) {
    if (m_ended) return;
    if (key == F6) {
        m_repeatAsked = true;
        return;
    }
    if (key.size() != 1) return;
    const char typed = shell::UpperCase(key)[0];
    const int column = m_column + static_cast<int>(m_text.size());
    if (typed == console::Enter) {
        m_ended = true;
    } else if (typed == console::Backspace) {
        if (m_text.empty()) return;
        m_text.pop_back();
        console::MoveCursor(m_row, column - 1);
        console::WriteText(" ");
        console::MoveCursor(m_row, column - 1);
    } else if (morse::AirCode(typed) && m_text.size() < Room) {
        m_text += typed;
        console::MoveCursor(m_row, column);
        console::WriteText(std::string(1, typed));
    }
}

bool CallEntry::TakeRepeatAsked() {
    const bool asked = m_repeatAsked;
    m_repeatAsked = false;
    return asked;
}

void CallEntry::ShowCursor() const {
    console::MoveCursor(m_row, m_column + static_cast<int>(m_text.size()), 1);
}

}  // namespace drills
