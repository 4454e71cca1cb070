#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drills/instant.h"
#include "practice/progress.h"
#include "practice/progress_report.h"

namespace drills {

// An instant recognition session, as one line of the progress file. Its first field after the
// date names its kind, where a copy practice line has its lesson or set, so that a reader that
// knows only copy practice can tell it apart and pass over it.
inline constexpr std::string_view InstantKind = "drill=instant";
static_assert(InstantKind.starts_with(practice::KindField));

struct InstantRecord {
    std::string StartedAt;  // local date and time, "2026-12-22T15:52:03+0100"
    int Lesson = 0;         // 0 when a chosen set was drilled
    std::string Set;        // that set; empty for a lesson
    std::string Timing = "standard";
    double WordsPerMinute = InstantSpeed;  // the character speed
    int Sent = 0;
    int Right = 0;
    double MedianMilliseconds = 0;
    std::vector<CharacterTiming> Characters;  // in the order of their codes
};

// The line, its line end and check included; the times to the millisecond.
std::string FormatInstantRecord(const InstantRecord& record);
// Nothing for a line that is not a whole instant recognition line.
std::optional<InstantRecord> ParseInstantRecord(std::string_view line);

// The sessions that the trend shows.
inline constexpr std::size_t TrendSessions = 30;

// What the drill and the report need of the instant recognition sessions kept, in memory that
// does not grow with their number. Sessions are added oldest first, as the file keeps them.
class InstantHistory {
public:
    void Add(InstantRecord record);

    long long Sessions() const { return m_sessions; }
    // At most TrendSessions, oldest first.
    const std::deque<InstantRecord>& Latest() const { return m_latest; }
    // Each character's median in the latest session that drilled it.
    const std::map<char, double>& LatestMedians() const { return m_medians; }

private:
    long long m_sessions = 0;
    std::deque<InstantRecord> m_latest;
    std::map<char, double> m_medians;
};

// The trend of the median time over the latest sessions, as a chart with the oldest on the
// left; empty when there is no session.
std::string InstantTrend(const InstantHistory& history, practice::ReportStyle style);

// The progress report's part for instant recognition: its lines gathered into the history as
// the file is read, then its trend. The history must outlive the part.
practice::ReportPart InstantReportPart(InstantHistory& history);

}  // namespace drills
