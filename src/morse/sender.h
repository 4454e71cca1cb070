#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/clock_tick.h"
#include "console/sound_settings.h"
#include "morse/standard_timing.h"

namespace morse {

inline constexpr console::ClockTick DotLength{1.0f};
inline constexpr console::ClockTick DashLength{4.0f};  // four dot lengths, not three: intended
inline constexpr console::ClockTick ElementGap{1.0f};
// The program's own timing, in ticks. The fixed silence at a blank of a sentence or a file,
// whatever the spacing settings, is WordGap.
inline constexpr console::ClockTick WordGap{6.0f};

// The pauses in what a mode sends. Only the sender knows how long each one lasts. In standard
// timing a character pause brings the silence after a character to the character gap, and a
// word or group pause after that brings it on to the word gap.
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
    // The characters that have a sound: the main program's screens keep to the letters and
    // figures; copy on the air has the marks and prosigns of SignTable too.
    enum class Characters { LettersAndFigures, OfTheAir };

    // In the timing of the sound settings; standard timing at their speeds.
    explicit Sender(const console::SoundSettings& sound,
                    Characters characters = Characters::LettersAndFigures);
    // The same at another character speed than the one the tone's tick stands for, without
    // Farnsworth spacing, for a drill whose speed moves: every length is given in the ticks of
    // the sound settings' speed.
    Sender(const console::SoundSettings& sound, Characters characters, double wordsPerMinute);

    // Called with the character as sent, upper-cased, once its code is queued and before its
    // pause: a screen shows it there.
    using Shown = std::function<void(const std::string&)>;
    // May not return: acts on F9/F10 between its steps.
    void Send(const Sending& sending, const Shown& shown = {});
    // As SendMorse.
    void SendCode(std::string& text, float count);
    void SendPause(Pause pause);

    // Where the sound this sender has queued ends, and where the last tone of it ends, in
    // ticks from the start of its first note: for a drill that times the keys from the end of
    // what it sent.
    double TicksQueued() const { return m_exactTicks; }
    double LastToneEnd() const { return m_lastToneEnd; }

    // From now on every silence is queued in slices no longer than this, so that the program
    // never blocks on the queue for longer: keys are echoed and F9 is acted on within it. The
    // slices add up exactly to the silence they stand for.
    void SliceSilences(console::ClockTick longest) { m_longestSilence = longest.count(); }

    // In ticks of the speed sent at: the code of a character with the gap after each element
    // (nothing for one without a code), and a pause.
    double CodeLength(char character) const;
    double PauseLength(Pause pause) const;

private:
    void SendElement(double length);
    std::optional<std::string_view> CodeOf(const std::string& text) const;
    double ElementLength(char element) const;
    double ElementGapLength() const;
    void Play(int frequency, double ticks);
    void PlayExactly(int frequency, double ticks);

    int m_pitch;
    console::Timing m_timing;
    StandardLengths m_standard;
    Characters m_characters;
    // A ClockTick cannot hold every Farnsworth gap exactly, so each note is given what is left
    // of the exact running sum: the roundings never add up however long the sending. The
    // program's own lengths are exact as ClockTicks and pass unchanged.
    double m_exactTicks = 0.0;
    double m_queuedTicks = 0.0;
    double m_lastToneEnd = 0.0;
    double m_scale = 1.0;  // ticks of the sound settings' speed to each of the speed sent at
    std::optional<double> m_longestSilence;
};

// The sender of the current console's device, at its sound settings.
Sender CurrentSender();

// Sounds the text count times (a count of 2.5 sounds it twice) and leaves it upper-cased in
// the caller's variable, also when nothing sounds. A text without a pattern sounds nothing.
// Runs about a note ahead of what is heard, so it returns as the last tone ends.
// May not return: acts on F9/F10 between its steps.
void SendMorse(std::string& text, float count);

}  // namespace morse
