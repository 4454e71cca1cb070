#include "practice/answer.h"

#include <utility>

#include "console/console.h"
#include "console/keys.h"
#include "practice/koch.h"
#include "shell/text.h"
#include "shell/traps.h"

namespace practice {

namespace {

Answer* g_echoing = nullptr;
bool g_inEcho = false;

// The step hook while a group is sent: the trap check, as at every boundary, then the keys.
// Both can pass boundaries of their own (a key read is a step; F10 clears the screen on its
// way out), where the hook must do no more than the trap check, or a key could be echoed
// onto the screen the quit has just cleared.
void EchoStep() {
    if (g_echoing == nullptr || g_inEcho) {
        shell::PollEvents();
        return;
    }
    g_inEcho = true;
    struct Reset {
        ~Reset() { g_inEcho = false; }
    } reset;
    shell::PollEvents();
    while (!g_echoing->Ended()) {
        const std::string key = console::PollKey();
        if (key.empty()) break;
        g_echoing->Take(key);
    }
}

}  // namespace

Answer::Answer(int row, int column, std::size_t length)
    : m_row(row), m_column(column), m_length(length) {}

void Answer::Take(const std::string& key) {
    if (m_ended || key.size() != 1) return;
    const std::string typed = shell::UpperCase(key);
    const int column = m_column + static_cast<int>(m_text.size());
    if (typed[0] == console::Enter) {
        m_ended = true;
    } else if (typed[0] == console::Backspace) {
        if (m_text.empty()) return;
        m_text.pop_back();
        console::MoveCursor(m_row, column - 1);
        console::WriteText(" ");
        console::MoveCursor(m_row, column - 1);
    } else if (IsPracticeCharacter(typed[0]) && m_text.size() < Room()) {
        m_text += typed;
        console::MoveCursor(m_row, column);
        console::WriteText(typed);
    }
}

void Answer::ShowCursor() const {
    console::MoveCursor(m_row, m_column + static_cast<int>(m_text.size()), 1);
}

ScopedEcho::ScopedEcho(Answer& answer) {
    g_echoing = &answer;
    console::SetStepHook(&EchoStep);
}

ScopedEcho::~ScopedEcho() {
    console::SetStepHook(&shell::PollEvents);
    g_echoing = nullptr;
}

void DiscardTypedKeys() {
    while (!console::PollKey().empty()) {}
}

}  // namespace practice
