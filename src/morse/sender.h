#pragma once

#include <string>

#include "console/clock_tick.h"

namespace morse {

inline constexpr int ToneFrequency = 950;
inline constexpr console::ClockTick DotLength{1.0f};
inline constexpr console::ClockTick DashLength{4.0f};  // four dot lengths, not three: intended
inline constexpr console::ClockTick ElementGap{1.0f};

// The pitch of every dot and dash: ToneFrequency unless the command line asks for another.
void SetTonePitch(int frequency);

// The length of a tick at a character speed: a dot is one tick, and by the PARIS rule a dot
// lasts 1.2 seconds divided by the words per minute.
double TickSecondsAt(double wordsPerMinute);

// Sounds the text count times (a count of 2.5 sounds it twice) and leaves it upper-cased in
// the caller's variable, also when nothing sounds. A text without a pattern sounds nothing.
// Runs about a note ahead of what is heard, so it returns as the last tone ends.
// May not return: acts on F9/F10 between its steps.
void SendMorse(std::string& text, float count);

void SendDot();
void SendDash();

}  // namespace morse
