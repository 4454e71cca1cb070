#include "drills/instant_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/palette.h"
#include "morse/signs.h"
#include "practice/pass_mark.h"
#include "practice/results.h"
#include "practice/scoring.h"
#include "shell/frame.h"

namespace drills {

namespace {

using namespace console;

constexpr int TitleColumn = 22;
constexpr int StatusRow = 4;
constexpr int AnswerRow = 6;
constexpr int LogHeadingRow = 8;
constexpr int FirstLogRow = 9;
constexpr int LogRows = 13;
constexpr int NoteRow = 23;
constexpr int KeyRow = 24;
constexpr std::size_t InsideWidth = 78;  // columns 2 to 79, inside the frame

constexpr int NumberColumn = 2;
constexpr int SentColumn = 9;
constexpr int TypedColumn = 17;
constexpr int TimeColumn = 27;

constexpr int TableRow = 9;
constexpr int TableRows = 14;  // three columns of fourteen hold every lesson's characters
constexpr int TableColumnWidth = 26;
constexpr int BarCells = 10;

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

// A character as the screen names it: the prosigns in their angle brackets.
std::string Shown(char character) { return morse::TextOfSounds(std::string(1, character)); }

std::string TimeText(Milliseconds time) {
    return std::to_string(std::llround(time.count())) + " ms";
}

std::string SpeedLabel(double wordsPerMinute) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", wordsPerMinute);
    return std::string(text) + " WPM";
}

void WriteKeyLine() {
    MoveCursor(KeyRow, 2);
    WriteText("Press each character's key as soon as you know it;");
    Highlighted(" F9");
    WriteText(" ends,");
    Highlighted(" F10");
    WriteText(" quits.");
}

// A cell to each tenth of the slowest median, a half cell for a twentieth more.
std::string Bar(double fraction) {
    const long twentieths = std::lround(std::clamp(fraction, 0.0, 1.0) * BarCells * 2);
    std::string bar(static_cast<std::size_t>(twentieths / 2), static_cast<char>(glyph::FullBlock));
    if (twentieths % 2 == 1) bar += static_cast<char>(glyph::LeftHalf);
    bar.resize(BarCells, static_cast<char>(glyph::LightShade));
    return bar;
}

void WriteCharacterTable(const ReactionTimes& times) {
    const std::vector<CharacterTiming> slowest = SlowestFirst(times);
    if (slowest.empty()) return;
    const double top = std::max(slowest.front().MedianMilliseconds, 1.0);
    for (std::size_t k = 0; k < slowest.size() && k < 3 * TableRows; ++k) {
        const CharacterTiming& timing = slowest[k];
        const int percent = practice::Percent(timing.Right, timing.Sent);
        MoveCursor(TableRow + static_cast<int>(k) % TableRows,
                   2 + static_cast<int>(k) / TableRows * TableColumnWidth);
        // A prosign takes the room of its brackets; the bars stay in line.
        WriteText(Padded(Shown(timing.Character), 4));
        WriteText(Bar(timing.MedianMilliseconds / top));
        WriteText(RightAligned(TimeText(Milliseconds(timing.MedianMilliseconds)), 8));
        const std::string accuracy = RightAligned(std::to_string(percent) + "%", 5);
        if (percent < practice::PassMarkPercent) {
            Highlighted(accuracy);
        } else {
            WriteText(accuracy);
        }
    }
}

}  // namespace

void WriteInstantScreen(const practice::Drill& drill) {
    MoveCursor(2, TitleColumn);
    WriteText("Instant Recognition");
    practice::WriteDrillLine(3, drill);
    MoveCursor(LogHeadingRow, NumberColumn);
    WriteText("  No.");
    MoveCursor(LogHeadingRow, SentColumn);
    WriteText("Sent");
    MoveCursor(LogHeadingRow, TypedColumn);
    WriteText("Pressed");
    MoveCursor(LogHeadingRow, TimeColumn);
    WriteText("Time");
    WriteKeyLine();
}

void WriteInstantStatus(int number, int total, double wordsPerMinute, const ReactionTimes& times) {
    std::string status = "Character " + std::to_string(number) + " of " + std::to_string(total) +
                         "    " + SpeedLabel(wordsPerMinute) + "    Right " +
                         std::to_string(times.Right()) + " of " + std::to_string(times.Sent());
    if (const auto median = times.SessionMedian()) status += "    Median " + TimeText(*median);
    MoveCursor(StatusRow, 2);
    WriteText(Padded(status, InsideWidth));
}

void WriteInstantNote(const std::string& text, bool cursorShown) {
    MoveCursor(NoteRow, 2);
    WriteText(Padded(text, InsideWidth));
    MoveCursor(NoteRow, 2 + static_cast<int>(text.size()), cursorShown ? 1 : 0);
}

void WriteInstantAnswer(const InstantAnswer& answer) {
    MoveCursor(AnswerRow, 2);
    WriteText(std::string(InsideWidth, ' '));
    MoveCursor(AnswerRow, 2);
    if (answer.Time) {
        WriteText(Shown(answer.Sent) + "  " + TimeText(*answer.Time));
        return;
    }
    const std::string what =
        answer.Typed == '\0' ? "no key within 3 s" : "you pressed " + Shown(answer.Typed);
    SetColours(Yellow, Red);
    WriteText("Missed: it was " + Shown(answer.Sent) + "  " +
              std::string(morse::AirCode(answer.Sent).value_or("")) + "  (" + what + ")");
    SetColours(LightCyan, Blue);
}

void WriteInstantLog(const std::vector<InstantAnswer>& answers) {
    const std::size_t first = answers.size() > static_cast<std::size_t>(LogRows)
                                  ? answers.size() - static_cast<std::size_t>(LogRows)
                                  : 0;
    for (std::size_t k = first; k < answers.size(); ++k) {
        const InstantAnswer& answer = answers[k];
        const int row = FirstLogRow + static_cast<int>(k - first);
        MoveCursor(row, NumberColumn);
        WriteText(Padded(RightAligned(std::to_string(k + 1), 5), SentColumn - NumberColumn));
        WriteText(Padded(Shown(answer.Sent), TypedColumn - SentColumn));
        WriteText(
            Padded(answer.Typed == '\0' ? "-" : Shown(answer.Typed), TimeColumn - TypedColumn));
        if (answer.Time) {
            WriteText(Padded(TimeText(*answer.Time), 12));
        } else {
            SetColours(Yellow, Red);
            WriteText("missed");
            SetColours(LightCyan, Blue);
            WriteText(std::string(6, ' '));
        }
    }
}

void ShowInstantResults(const InstantSummary& summary) {
    const ReactionTimes& times = summary.Times;
    SetColours(LightCyan, Blue);
    shell::DrawFrame();
    MoveCursor(2, TitleColumn, 0);
    WriteText("Instant Recognition: Results");
    practice::WriteDrillLine(4, summary.Drilled);
    MoveCursor(5, 2);
    WriteText("Characters: " + std::to_string(summary.Answered) + " of " +
              std::to_string(summary.Characters) +
              (summary.Answered < summary.Characters ? " (ended early)" : "") + ", at " +
              SpeedLabel(summary.WordsPerMinute) +
              (summary.StandardTiming ? " in standard timing" : " in the program's timing"));
    MoveCursor(6, 2);
    WriteText("Right: " + std::to_string(times.Right()) + " of " + std::to_string(times.Sent()) +
              " (" + std::to_string(practice::Percent(times.Right(), times.Sent())) +
              "%); a wrong key, or none within 3 s, is a miss");
    if (const auto median = times.SessionMedian()) {
        MoveCursor(7, 2);
        WriteText("Median time: " + TimeText(*median) + " from the end of the sound to the key");
        MoveCursor(8, 2);
        WriteText("By character, the slowest first (a miss counts as 3 s):");
        WriteCharacterTable(times);
    }
    if (!summary.Problem.empty()) {
        MoveCursor(23, 2);
        SetColours(Yellow, Blue);
        WriteText(Padded("Not kept: " + summary.Problem, InsideWidth));
        SetColours(LightCyan, Blue);
    }
    MoveCursor(24, 2);
    WriteText("Press any key to end...");
}

}  // namespace drills
