#pragma once

#include <cstddef>
#include <string>

namespace practice {

// The learner's answer to one group, typed on its row: letters, figures and the marks of the
// lessons are taken (lower case as upper case) and shown as typed, Backspace takes the last one
// back, and Enter ends it. Other keys are ignored, and so is every key once it has ended. It holds
// half as many characters again as the group, room for extras, and no more: lined up with the
// group, that many never needs more than twice the group's width.
class Answer {
public:
    Answer(int row, int column, std::size_t length);

    void Take(const std::string& key);
    bool Ended() const { return m_ended; }
    // As many characters as the group: the next group may begin.
    bool Full() const { return m_text.size() >= m_length; }
    const std::string& Text() const { return m_text; }
    // The cursor where the next character goes.
    void ShowCursor() const;

private:
    std::size_t Room() const { return m_length + (m_length + 1) / 2; }

    int m_row;
    int m_column;
    std::size_t m_length;
    std::string m_text;
    bool m_ended = false;
};

// While a group is sent, the sender blocks on the tone queue between its steps, so keys could
// only be read between characters. For the life of this object every step boundary also hands
// the keys typed so far to the answer, until it has ended, so that it follows the typing within
// an element; the keys after its end wait for the next answer. Only the sender and silences may
// run meanwhile: a write of the caller's own could find the cursor moved to the answer.
class ScopedEcho {
public:
    explicit ScopedEcho(Answer& answer);
    ~ScopedEcho();
    ScopedEcho(const ScopedEcho&) = delete;
    ScopedEcho& operator=(const ScopedEcho&) = delete;
};

// Takes in every key typed so far and forgets it: what was typed before the first group began.
void DiscardTypedKeys();

}  // namespace practice
