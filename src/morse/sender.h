#pragma once

#include <functional>
#include <string>

#include "console/clock_tick.h"

namespace console {
struct SoundSettings;
}

namespace morse {

inline constexpr console::ClockTick DotLength{1.0f};
inline constexpr console::ClockTick DashLength{4.0f};  // four dot lengths, not three: intended
inline constexpr console::ClockTick ElementGap{1.0f};
// The fixed silence at a blank of a sentence or a file, whatever the spacing settings.
inline constexpr console::ClockTick WordGap{6.0f};

// The pauses in what a mode sends. Only the sender knows how long each one lasts.
enum class Pause {
    Character,  // after each character: the character spacing's gap
    Word,       // a blank of a sentence or a file: the fixed word gap
    Group,      // a blank between random groups: the group spacing's gap
};

// One position of what a mode sends: a character's code, then a pause. An empty character is
// the pause alone; a character without a pattern sounds nothing but its pause.
struct Sending {
    std::string Character;
    Pause After = Pause::Character;
};

// A character of a text, as the sentence and the file reader send it: its code and the
// character pause, or the word pause alone at a blank.
Sending TextSending(char character);

// Turns what a mode sends into notes: each element at the tone's pitch, then the pauses. What
// a mode sends says nothing of lengths, so that another timing is another sender, and the
// screens and the renders sound by it alike.
class Sender {
public:
    explicit Sender(const console::SoundSettings& sound);

    // Called with the character as sent, upper-cased, once its code is queued and before its
    // pause: a screen shows it there.
    using Shown = std::function<void(const std::string&)>;
    // May not return: acts on F9/F10 between its steps.
    void Send(const Sending& sending, const Shown& shown = {}) const;
    // As SendMorse.
    void SendCode(std::string& text, float count) const;
    void SendPause(Pause pause) const;

private:
    void SendElement(console::ClockTick length) const;

    int m_pitch;
};

// The sender of the current console's device, at its sound settings.
Sender CurrentSender();

// Sounds the text count times (a count of 2.5 sounds it twice) and leaves it upper-cased in
// the caller's variable, also when nothing sounds. A text without a pattern sounds nothing.
// Runs about a note ahead of what is heard, so it returns as the last tone ends.
// May not return: acts on F9/F10 between its steps.
void SendMorse(std::string& text, float count);

}  // namespace morse
