#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "drills/best_scores.h"
#include "drills/race.h"

namespace drills {

// Where the copy is typed.
inline constexpr int RaceEntryRow = 5;
inline constexpr int RaceEntryColumn = 9;

// The race's screen inside the frame: its title, the copy's label, the log's heading and the
// keys.
void WriteRaceScreen(RaceKind kind);
// "Call 3 of 50   Speed 24 WPM   Score 1234".
void WriteRaceStatus(RaceKind kind, const Race& race);
// The row under the log, for a prompt or a word on the call; the cursor shown there or not.
void WriteRaceNote(const std::string& text, bool cursorShown);
void ClearRaceNote();
void ClearRaceEntry();
// The latest calls answered, each as sent and as copied, lined up, what was wrong marked, with
// the speed it was sent at and its points.
void WriteRaceLog(const std::vector<CallResult>& results);

struct RaceSummary {
    RaceKind Kind;
    const Race& Answered;
    const std::vector<BestScore>& Best;  // of its kind, this race among them where it placed
    std::optional<std::size_t> Place;
    std::string Problem;  // why the best scores were not kept; empty when they were
};

// The results screen: the score, the top speed, the calls missed beside what was typed, and
// the best ten with this race marked where it placed, then the closing line. Waits for
// nothing.
void ShowRaceResults(const RaceSummary& summary);

}  // namespace drills
