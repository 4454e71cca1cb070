#include "drills/race_screen.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/palette.h"
#include "practice/scoring.h"
#include "shell/frame.h"
#include "shell/text.h"

namespace drills {

namespace {

using namespace console;

constexpr int TitleColumn = 22;
constexpr int StatusRow = 3;
constexpr int LogHeadingRow = 7;
constexpr int FirstLogRow = 8;
constexpr int LogRows = 14;
constexpr int NoteRow = 23;
constexpr int KeyRow = 24;
constexpr std::size_t InsideWidth = 78;  // columns 2 to 79, inside the frame
constexpr std::size_t CopyWidth = 15;    // a call lined up with its copy, as far as shown

// The log's columns.
constexpr int NumberColumn = 2;
constexpr int SentColumn = 8;
constexpr int CopiedColumn = 25;
constexpr int SpeedColumn = 42;
constexpr int PointsColumn = 50;
constexpr int RepeatColumn = 58;

// The results' columns: the calls missed on the left, the best on the right.
constexpr int MissedSentColumn = 2;
constexpr int MissedCopiedColumn = 18;
constexpr int MissedSpeedColumn = 35;
constexpr int BestColumn = 44;
constexpr int FirstListRow = 9;
constexpr int ListRows = 14;

std::string Noun(RaceKind kind) { return kind == RaceKind::Calls ? "Call" : "Word"; }
std::string Title(RaceKind kind) { return kind == RaceKind::Calls ? "Callsign Race" : "Word Race"; }

std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string RightAligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

void Highlighted(std::string_view text) {
    SetColours(Yellow, Blue);
    WriteText(text);
    SetColours(LightCyan, Blue);
}

void WriteKeyLine() {
    MoveCursor(KeyRow, 2);
    WriteText("Enter ends a copy;");
    Highlighted(" F6");
    WriteText(" hears it again for half points;");
    Highlighted(" F9");
    WriteText(" ends,");
    Highlighted(" F10");
    WriteText(" quits.");
}

// The call as sent and as copied, lined up as copy practice lines up a group, each from its
// column and at most width cells: an extra character leaves a gap above it, a missed one shows
// as a dot, and what is wrong is marked in yellow on red.
void WriteLinedUp(int row, int sentColumn, int copiedColumn, const std::string& sent,
                  const std::string& typed) {
    const std::vector<practice::Column> columns = practice::Align(sent, typed);
    MoveCursor(row, sentColumn);
    WriteText(std::string(CopyWidth, ' '));
    MoveCursor(row, copiedColumn);
    WriteText(std::string(CopyWidth, ' '));
    for (std::size_t k = 0; k < std::min(columns.size(), CopyWidth); ++k) {
        const practice::Column& column = columns[k];
        const int offset = static_cast<int>(k);
        MoveCursor(row, sentColumn + offset);
        WriteText(column.How == practice::Mark::Extra ? " " : std::string(1, column.Sent));
        if (column.How != practice::Mark::Right) SetColours(Yellow, Red);
        MoveCursor(row, copiedColumn + offset);
        WriteText(column.How == practice::Mark::Missed ? shell::Character(glyph::CentredDot)
                                                       : std::string(1, column.Typed));
        SetColours(LightCyan, Blue);
    }
}

std::string SpeedLabel(double speed) { return SpeedText(speed) + " WPM"; }

// "2026-12-23 21:35" of "2026-12-23T21:35:52+0100".
std::string DateLabel(const std::string& date) {
    std::string label = date.substr(0, 16);
    if (label.size() > 10) label[10] = ' ';
    return label;
}

std::string Ordinal(std::size_t place) {
    const std::size_t number = place + 1;
    const char* ending = number == 1 ? "st" : number == 2 ? "nd" : number == 3 ? "rd" : "th";
    return std::to_string(number) + ending;
}

void WriteMissed(const RaceSummary& summary) {
    std::vector<const CallResult*> missed;
    for (const CallResult& result : summary.Answered.Results()) {
        if (!result.Right()) missed.push_back(&result);
    }
    MoveCursor(FirstListRow - 1, MissedSentColumn);
    WriteText(summary.Kind == RaceKind::Calls ? "Calls missed, as copied:"
                                              : "Words missed, as copied:");
    if (missed.empty()) {
        MoveCursor(FirstListRow, MissedSentColumn);
        WriteText(summary.Answered.Answered() == 0 ? "None answered." : "None: every one right.");
        return;
    }
    const bool tooMany = missed.size() > static_cast<std::size_t>(ListRows);
    const std::size_t shown = tooMany ? ListRows - 1 : missed.size();
    for (std::size_t k = 0; k < shown; ++k) {
        const int row = FirstListRow + static_cast<int>(k);
        WriteLinedUp(row, MissedSentColumn, MissedCopiedColumn, missed[k]->Sent, missed[k]->Typed);
        MoveCursor(row, MissedSpeedColumn);
        WriteText(SpeedLabel(missed[k]->Speed));
    }
    if (tooMany) {
        MoveCursor(FirstListRow + ListRows - 1, MissedSentColumn);
        WriteText("... and " + std::to_string(missed.size() - shown) + " more");
    }
}

void WriteBest(const RaceSummary& summary) {
    MoveCursor(FirstListRow - 1, BestColumn);
    WriteText(summary.Kind == RaceKind::Calls ? "The ten best races of calls:"
                                              : "The ten best races of words:");
    if (summary.Best.empty()) {
        MoveCursor(FirstListRow, BestColumn);
        WriteText("None yet: a whole race goes in.");
        return;
    }
    for (std::size_t k = 0; k < summary.Best.size(); ++k) {
        const BestScore& best = summary.Best[k];
        MoveCursor(FirstListRow + static_cast<int>(k), BestColumn);
        WriteText(RightAligned(std::to_string(k + 1), 2) + ". " +
                  RightAligned(std::to_string(best.Score), 6) + "  " + DateLabel(best.Date));
        if (summary.Place == k) Highlighted("  new");
    }
}

}  // namespace

void WriteRaceScreen(RaceKind kind) {
    MoveCursor(2, TitleColumn);
    WriteText(Title(kind));
    MoveCursor(RaceEntryRow, 2);
    WriteText("Copy:");
    MoveCursor(LogHeadingRow, NumberColumn);
    WriteText(" No.");
    MoveCursor(LogHeadingRow, SentColumn);
    WriteText(kind == RaceKind::Calls ? "Call" : "Word");
    MoveCursor(LogHeadingRow, CopiedColumn);
    WriteText("Copied");
    MoveCursor(LogHeadingRow, SpeedColumn);
    WriteText("Speed");
    MoveCursor(LogHeadingRow, PointsColumn);
    WriteText("Points");
    WriteKeyLine();
}

void WriteRaceStatus(RaceKind kind, const Race& race) {
    const int number = std::min(race.Answered() + 1, race.Calls());
    MoveCursor(StatusRow, 2);
    WriteText(Padded(Noun(kind) + " " + std::to_string(number) + " of " +
                         std::to_string(race.Calls()) + "    Speed " + SpeedLabel(race.Speed()) +
                         "    Score " + std::to_string(race.Score()),
                     InsideWidth));
}

void WriteRaceNote(const std::string& text, bool cursorShown) {
    MoveCursor(NoteRow, 2);
    WriteText(Padded(text, InsideWidth));
    MoveCursor(NoteRow, 2 + static_cast<int>(text.size()), cursorShown ? 1 : 0);
}

void ClearRaceNote() {
    MoveCursor(NoteRow, 2);
    WriteText(std::string(InsideWidth, ' '));
}

void ClearRaceEntry() {
    MoveCursor(RaceEntryRow, RaceEntryColumn);
    WriteText(std::string(InsideWidth + 2 - RaceEntryColumn, ' '));
}

void WriteRaceLog(const std::vector<CallResult>& results) {
    const std::size_t first = results.size() > static_cast<std::size_t>(LogRows)
                                  ? results.size() - static_cast<std::size_t>(LogRows)
                                  : 0;
    for (std::size_t k = first; k < results.size(); ++k) {
        const CallResult& result = results[k];
        const int row = FirstLogRow + static_cast<int>(k - first);
        MoveCursor(row, NumberColumn);
        WriteText(Padded(RightAligned(std::to_string(k + 1), 4), SentColumn - NumberColumn));
        WriteLinedUp(row, SentColumn, CopiedColumn, result.Sent, result.Typed);
        MoveCursor(row, SpeedColumn);
        WriteText(Padded(SpeedLabel(result.Speed), PointsColumn - SpeedColumn));
        MoveCursor(row, PointsColumn);
        WriteText(
            Padded(RightAligned(std::to_string(result.Points), 6), RepeatColumn - PointsColumn));
        MoveCursor(row, RepeatColumn);
        WriteText(result.Repeated ? "F6" : "  ");
    }
}

void ShowRaceResults(const RaceSummary& summary) {
    const Race& race = summary.Answered;
    SetColours(LightCyan, Blue);
    shell::DrawFrame();
    MoveCursor(2, TitleColumn, 0);
    WriteText(Title(summary.Kind) + ": Results");
    MoveCursor(4, 2);
    WriteText("Score: " + std::to_string(race.Score()) + " points");
    if (summary.Place == 0u) {
        Highlighted("   A new best!");
    } else if (summary.Place) {
        WriteText("   the " + Ordinal(*summary.Place) + " best of the ten");
    }
    int right = 0;
    for (const CallResult& result : race.Results()) right += result.Right() ? 1 : 0;
    MoveCursor(5, 2);
    WriteText(std::string(summary.Kind == RaceKind::Calls ? "Calls: " : "Words: ") +
              std::to_string(race.Answered()) + " of " + std::to_string(race.Calls()) +
              (race.Finished() ? "" : " (ended early)") + ", " + std::to_string(right) +
              " copied right");
    MoveCursor(6, 2);
    if (race.TopSpeed() > 0) {
        WriteText("Top speed: " + SpeedLabel(race.TopSpeed()) + ", the fastest copied right");
    } else {
        WriteText("Top speed: none, as nothing was copied right");
    }
    WriteMissed(summary);
    WriteBest(summary);
    MoveCursor(23, 2);
    if (!summary.Problem.empty()) {
        SetColours(Yellow, Blue);
        WriteText(Padded("Not kept: " + summary.Problem, InsideWidth));
        SetColours(LightCyan, Blue);
    } else if (!race.Finished()) {
        WriteText("Ended early: only a whole race counts among the best.");
    }
    MoveCursor(24, 2);
    WriteText("Press any key to end...");
}

}  // namespace drills
