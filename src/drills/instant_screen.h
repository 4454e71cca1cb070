#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drills/instant.h"
#include "practice/koch.h"

namespace drills {

// One character sent and what answered it.
struct InstantAnswer {
    char Sent = '\0';
    char Typed = '\0';                 // '\0': no key within the window
    std::optional<Milliseconds> Time;  // empty: a miss
};

// The drill's screen inside the frame: its title, what it drills, and the keys.
void WriteInstantScreen(const practice::Drill& drill);
// "Character 12 of 100   25 WPM   Right 11 of 11   Median 412 ms".
void WriteInstantStatus(int number, int total, double wordsPerMinute, const ReactionTimes& times);
// The row under the log, for a prompt; the cursor shown there or not.
void WriteInstantNote(const std::string& text, bool cursorShown);
// The answer just given, or the right one with its code after a miss.
void WriteInstantAnswer(const InstantAnswer& answer);
// The latest answers, the newest last.
void WriteInstantLog(const std::vector<InstantAnswer>& answers);

struct InstantSummary {
    practice::Drill Drilled;
    int Answered = 0;
    int Characters = 0;
    double WordsPerMinute = 0;
    bool StandardTiming = true;
    const ReactionTimes& Times;
    std::string Problem;  // why the progress was not kept; empty when it was
};

// The results screen: how many were right, the median time, and each character's median time
// and accuracy as bars, the slowest first, then the closing line. Waits for nothing.
void ShowInstantResults(const InstantSummary& summary);

}  // namespace drills
