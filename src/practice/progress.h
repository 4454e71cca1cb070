#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "practice/scoring.h"

namespace practice {

// The first line of a progress file, with the version of the line format below it.
inline constexpr std::string_view ProgressHeader = "vekmc1 progress 1";

// One finished session, as one line of the progress file.
struct SessionRecord {
    std::string StartedAt;  // local date and time, "2026-12-22T15:52:03+0100"
    int Lesson = 0;         // 0 when a chosen set was practised
    std::string Set;        // that set; empty for a lesson
    double Seconds = 0;     // from the first group to the end
    double WordsPerMinute = 0;
    Tally Score;
};

// A session passes at 90% or better over at least 25 characters.
inline constexpr int FewestToPass = 25;
bool Passed(int right, int sent);
bool Passed(const SessionRecord& record);

// The line, its line end included. It ends with a check over the rest, so that a line cut
// short or edited by hand does not read as a session.
std::string FormatRecord(const SessionRecord& record);
// Nothing for a line that is not a whole session line of this version.
std::optional<SessionRecord> ParseRecord(std::string_view line);

// Every kind of line of the file ends with the same check: the body, " check=" and eight hex
// digits over the body, then the line end.
std::string CheckedLine(std::string_view body);
// The body of a line whose check holds; nothing for one torn or edited.
std::optional<std::string_view> CheckedBody(std::string_view line);

struct History {
    std::vector<SessionRecord> Sessions;  // oldest first, as the file keeps them
    int UnreadableLines = 0;              // skipped: torn, edited or foreign
};

// Every line but the header is read on its own; a line that cannot be read is counted and
// the rest still count.
History ParseHistory(std::string_view text);

// Where the next session without a lesson chosen starts: the lesson of the latest lesson
// session, or the one after it when that session passed; lesson 1 before any.
int LessonReached(const History& history);

// A character's score over its last attempts, newest sessions first. The session that goes
// past the limit counts in proportion, as its attempts are not kept in order.
struct RecentScore {
    double Attempts = 0;
    double Right = 0;
};
inline constexpr int RecentAttempts = 200;

// Every character the history has attempts of, with its recent score, the most recently
// practised first.
struct CharacterAccuracy {
    char Character;
    RecentScore Score;
};
std::vector<CharacterAccuracy> RecentScores(const History& history, int attempts = RecentAttempts);

}  // namespace practice
