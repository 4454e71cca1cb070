#pragma once

#include <deque>

#include "console/key_mapping.h"

namespace console {

// The terminal's input taken a character at a time, as ncurses hands it over (or a key that
// ncurses has recognised itself), and turned into keys. Every form of the input grammar is
// parsed whole: a control sequence that stands for a key (KeyFor) gives that key, and any
// other, like every OSC, DCS, SOS, PM or APC string, is dropped whole. An Escape on its own is
// the Escape key; an Escape followed by a character that opens no sequence is the Escape key
// and that character. A sequence that a character of no place in it (a control, DEL, or one
// beyond ASCII) cuts short is dropped, and that character is taken afresh.
class TerminalInput {
public:
    void Take(char32_t character);
    void Take(NamedKey key);
    // Nothing more came within the escape delay: an Escape waiting is the Escape key, and a
    // sequence or string under way is dropped.
    void TimeOut();
    // Whether an Escape, a sequence or a string is under way, so that a pause ends it.
    bool Waiting() const { return m_state != State::Ground; }
    // The keys taken so far, in order; at most two come of one character.
    bool HasKey() const { return !m_keys.empty(); }
    TerminalKey TakeKey();

private:
    enum class State { Ground, Escape, Sequence, LinuxConsole, String, StringEscape };

    void TakeInGround(char32_t character);
    void TakeAfterEscape(char32_t character);
    void TakeInSequence(char32_t character);
    void TakeInLinuxConsole(char32_t character);
    void TakeInString(char32_t character);
    void TakeInStringEscape(char32_t character);
    void Begin(ControlSequence::Kind kind);
    void BeginString(bool bellEnds);
    void Finish(char32_t final);
    void Abandon(char32_t character);

    State m_state = State::Ground;
    ControlSequence m_sequence;
    bool m_bellEndsString = false;
    std::deque<TerminalKey> m_keys;
};

}  // namespace console
