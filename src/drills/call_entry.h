#pragma once

#include <cstddef>
#include <string>

namespace drills {

// The race's copy of one call, typed on its row: letters, figures and the marks are taken
// (lower case as upper case) and shown as typed, Backspace takes the last one back, Enter ends
// it, and F6 asks to hear the call again. Other keys are ignored, and so is every key once it
// has ended.
class CallEntry {
public:
    static constexpr std::size_t Room = 20;  // longer than any call or word of the race

    CallEntry(int row, int column);

    void Take(const std::string& key);
    bool Ended() const { return m_ended; }
    // F6 was pressed since the last ask.
    bool TakeRepeatAsked();
    const std::string& Text() const { return m_text; }
    // The cursor where the next character goes.
    void ShowCursor() const;

private:
    int m_row;
    int m_column;
    std::string m_text;
    bool m_ended = false;
    bool m_repeatAsked = false;
};

}  // namespace drills
