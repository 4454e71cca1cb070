#pragma once

#include <cstddef>
#include <string>

namespace practice {

// The learner's answer to one group, typed on its row: letters and figures are taken (lower
// case as upper case) and shown as typed, Backspace takes the last one back, and Enter or the
// group's length of characters ends it. Other keys are ignored, and so is every key once it
// has ended.
class Answer {
public:
    Answer(int row, int column, std::size_t length);

    void Take(const std::string& key);
    bool Done() const { return m_done; }
    const std::string& Text() const { return m_text; }

private:
    int m_row;
    int m_column;
    std::size_t m_length;
    std::string m_text;
    bool m_done = false;
};

// While a group is sent, the sender blocks on the tone queue between its steps, so keys could
// only be read between characters. For the life of this object every step boundary also hands
// the keys typed so far to the answer, so that it follows the typing within an element. Only
// the sender and silences may run meanwhile: a write of the caller's own could find the cursor
// moved to the answer.
class ScopedEcho {
public:
    explicit ScopedEcho(Answer& answer);
    ~ScopedEcho();
    ScopedEcho(const ScopedEcho&) = delete;
    ScopedEcho& operator=(const ScopedEcho&) = delete;
};

// Takes in every key typed so far and forgets it: what was typed before a group began.
void DiscardTypedKeys();

}  // namespace practice
