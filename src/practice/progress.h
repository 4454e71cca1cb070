#pragma once

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/sound_settings.h"
#include "practice/koch.h"
#include "practice/material_kind.h"
#include "practice/pass_mark.h"
#include "practice/scoring.h"

namespace practice {

// The first line of a progress file, with the version of the line format below it.
inline constexpr std::string_view ProgressHeader = "vekmc1 progress 1";

// One finished session, as one line of the progress file.
struct SessionRecord {
    std::string StartedAt;  // local date and time, "2026-12-22T15:52:03+0100"
    Material Sent = Material::Groups;
    // 0 when a chosen set was practised, or material that no lesson restricts (every call's
    // character, a contact, a text).
    int Lesson = 0;
    std::string Set;     // that set; empty for a lesson or unrestricted material
    double Seconds = 0;  // from the first group to the end
    double WordsPerMinute = 0;
    Tally Score;
    // How the session was sent. A line kept before the timing was recorded reads as the
    // program's own timing, its speeds unknown.
    console::Timing Timing = console::Timing::Program;
    std::optional<double> CharacterSpeed;  // words per minute
    std::optional<double> EffectiveSpeed;  // Farnsworth spacing's, in standard timing
};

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

// Where the next session without a lesson chosen starts, after this one: the lesson after the
// highest one passed, lesson 1 before any. A review of an earlier lesson never lowers it, and
// an attempt at a later one raises it only when passed.
int LessonReachedAfter(int reached, const SessionRecord& record);

// A character's score over its last attempts, newest sessions first. The session that goes
// past the limit counts in proportion, as its attempts are not kept in order.
struct RecentScore {
    double Attempts = 0;
    double Right = 0;
};
inline constexpr int RecentAttempts = 200;

struct CharacterAccuracy {
    char Character;
    RecentScore Score;
};

// The sessions that the report's chart and confusions show.
inline constexpr std::size_t LatestSessions = 30;

// What the figures need of the sessions kept, in memory that does not grow with their number:
// the totals, the latest sessions whole, and each character's latest attempts. Sessions are
// added oldest first, as the file keeps them.
class History {
public:
    History() = default;
    explicit History(const std::vector<SessionRecord>& records, int unreadableLines = 0);

    void Add(SessionRecord record);
    void AddUnreadableLine() { ++m_unreadableLines; }

    long long Sessions() const { return m_sessions; }
    double Seconds() const { return m_seconds; }
    int LessonReached() const { return m_reached; }
    int UnreadableLines() const { return m_unreadableLines; }  // skipped: torn, edited or foreign
    // At most LatestSessions, oldest first.
    const std::deque<SessionRecord>& Latest() const { return m_latest; }
    // Every character the history has attempts of, with its score over its last
    // RecentAttempts, the most recently practised first.
    std::vector<CharacterAccuracy> RecentScores() const;

private:
    struct SessionAttempts {
        int Sent;
        int Right;
    };
    // A character's attempts in the sessions that can still count, newest last: no more than
    // the last RecentAttempts need, the oldest of them counting in part.
    struct Attempts {
        std::deque<SessionAttempts> Sessions;
        long long Sent = 0;
        long long LastSession = -1;
    };

    long long m_sessions = 0;
    double m_seconds = 0;
    int m_reached = FirstLesson;
    int m_unreadableLines = 0;
    std::deque<SessionRecord> m_latest;
    std::array<Attempts, 256> m_attempts{};
};

// A line of the drills beside copy practice: whole and checked, with a field "drill=NAME"
// where a session line has its lesson or set. Copy practice passes over such a line, of a kind
// it knows or not, without counting it unreadable, so that a newer program's lines never read
// as damage to an older one.
inline constexpr std::string_view KindField = "drill=";
bool OfAnotherKind(std::string_view line);
// Is handed each line of another kind, without its line end, as the file is read.
using OtherLines = std::function<void(std::string_view line)>;

// The text of a progress file, read a piece at a time: every line but the header is read on
// its own, and a line that cannot be read is counted while the rest still count. At most one
// line is held, and a line longer than any session line is skipped without being kept whole.
class HistoryReader {
public:
    explicit HistoryReader(OtherLines others = {}) : m_others(std::move(others)) {}
    void Take(std::string_view piece);
    History Finish();

private:
    void TakeLine(std::string_view line);

    OtherLines m_others;
    History m_history;
    std::string m_line;
    bool m_overlong = false;
    bool m_first = true;
};
History ParseHistory(std::string_view text);

// For the callers that ask of a history as a whole.
inline int LessonReached(const History& history) { return history.LessonReached(); }
inline std::vector<CharacterAccuracy> RecentScores(const History& history) {
    return history.RecentScores();
}

}  // namespace practice
