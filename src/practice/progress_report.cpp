#include "practice/progress_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "practice/koch.h"
#include "practice/pass_mark.h"
#include "practice/progress_file.h"

namespace practice {

namespace {

constexpr std::size_t ChartSessions = LatestSessions;
// A row to each 10% up to the pass mark, under the one above it.
static_assert(PassMarkPercent % 10 == 0 && PassMarkPercent < 100);
constexpr int ChartBands = PassMarkPercent / 10;
constexpr int CharacterBarCells = 20;
// What a row takes beside its sessions or its bar: the chart's line row has its label, axis and
// " pass" around two columns a session; a character's row its letter, the figures and counts.
constexpr int ChartFrame = 13;
constexpr int CharacterRowFrame = 24;
constexpr int FewestBarCells = 4;
constexpr std::size_t ConfusionsShown = 5;

// The eighths of a cell, from none to full, bottom up and left to right.
constexpr const char* RisingEighths[9] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr const char* WideningEighths[9] = {" ", "▏", "▎", "▍", "▌", "▋", "▊", "▉", "█"};

class Writer {
public:
    explicit Writer(ReportStyle style) : m_style(style) {}

    void Text(std::string_view text) { m_out += text; }
    void Line(std::string_view text = {}) {
        m_out += text;
        m_out += '\n';
    }
    // Unicode or ASCII, as the style allows.
    void Glyph(const char* unicode, char ascii) {
        if (m_style.Unicode) {
            m_out += unicode;
        } else {
            m_out += ascii;
        }
    }
    void Colour(const char* code) {
        if (m_style.Colour) m_out += code;
    }
    void Plain() { Colour("\x1b[0m"); }
    void Heading(std::string_view text) {
        Colour("\x1b[1m");
        m_out += Wrapped(text);
        Plain();
        m_out += '\n';
    }
    // A sentence, broken at blanks to the terminal's width rather than by the terminal
    // mid-word.
    void Prose(std::string_view text) { Line(Wrapped(text)); }
    bool Unicode() const { return m_style.Unicode; }
    bool Coloured() const { return m_style.Colour; }
    // On a narrow terminal, the latest sessions that fit, and bars that fit; a line that wraps
    // would break the chart up.
    std::size_t SessionsThatFit() const {
        if (m_style.Columns <= 0) return ChartSessions;
        return std::clamp<std::size_t>(
            static_cast<std::size_t>(std::max(m_style.Columns - ChartFrame, 0)) / 2, 1,
            ChartSessions);
    }
    int BarCells() const {
        if (m_style.Columns <= 0) return CharacterBarCells;
        return std::clamp(m_style.Columns - CharacterRowFrame, FewestBarCells, CharacterBarCells);
    }
    std::string Take() { return std::move(m_out); }

private:
    std::string Wrapped(std::string_view text) const {
        const auto width = static_cast<std::size_t>(m_style.Columns);
        std::string wrapped;
        while (width > 0 && text.size() > width) {
            const std::size_t blank = text.rfind(' ', width);
            if (blank == std::string_view::npos || blank == 0) break;
            wrapped.append(text.substr(0, blank)).append("\n");
            text.remove_prefix(blank + 1);
        }
        return wrapped.append(text);
    }

    ReportStyle m_style;
    std::string m_out;
};

constexpr const char* Green = "\x1b[32m";
constexpr const char* Red = "\x1b[31m";
constexpr const char* Yellow = "\x1b[33m";

double Accuracy(const SessionRecord& session) {
    const int sent = session.Score.Sent();
    return sent == 0 ? 0.0 : 100.0 * session.Score.Right() / sent;
}

std::string Duration(double seconds) {
    const long long whole = std::llround(seconds);
    const long long hours = whole / 3600;
    const long long minutes = whole % 3600 / 60;
    if (hours > 0) return std::to_string(hours) + " h " + std::to_string(minutes) + " min";
    if (minutes > 0) return std::to_string(minutes) + " min";
    return std::to_string(whole) + " s";
}

std::string Right(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// "lesson 5", "set KM", "calls of lesson 25", "a contact".
std::string WhatWasPractised(const SessionRecord& record) {
    if (record.Sent == Material::Qso) return "a contact";
    if (record.Sent == Material::Text) return "a text";
    std::string drill =
        record.Lesson > 0 ? "lesson " + std::to_string(record.Lesson) : "set " + record.Set;
    if (record.Sent == Material::Groups) return drill;
    const std::string material(MaterialName(record.Sent));
    if (record.Lesson == 0 && record.Set.empty()) return material;
    return material + " of " + drill;
}

void WriteSummary(Writer& out, const History& history) {
    const int lesson = LessonReached(history);
    out.Prose("Lesson reached: " + std::to_string(lesson) + " of " + std::to_string(LastLesson) +
              " (" + std::string(LessonCharacters(lesson)) + ")");
    out.Prose("Sessions: " + std::to_string(history.Sessions()) + ", practice time " +
              Duration(history.Seconds()));
    const SessionRecord& last = history.Latest().back();
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.0f", last.WordsPerMinute);
    out.Prose("Last session: " + last.StartedAt.substr(0, 16) + ", " + WhatWasPractised(last) +
              ", " + std::to_string(static_cast<int>(Accuracy(last))) + "% at " + speed +
              " words per minute");
}

// Without colour, a pass and a fail look alike: a + under each session that passed, on a row
// labelled as the others are.
void WritePassMarks(Writer& out, const std::vector<const SessionRecord*>& sessions) {
    std::string marks = "pass   ";
    for (const SessionRecord* session : sessions) marks += Passed(*session) ? "+ " : "  ";
    marks.erase(marks.find_last_not_of(' ') + 1);
    out.Line(marks);
}

// One bar per session, oldest on the left: a row above the pass mark's line, the line itself, and a
// row to each 10% below it, the top of each bar in eighths of a row.
void WriteChart(Writer& out, const History& history) {
    const std::size_t shown = std::min(out.SessionsThatFit(), history.Latest().size());
    const auto first = history.Latest().end() - static_cast<std::ptrdiff_t>(shown);
    std::vector<const SessionRecord*> sessions;
    for (auto session = first; session != history.Latest().end(); ++session) {
        sessions.push_back(&*session);
    }
    out.Heading("Accuracy of the last " + std::to_string(shown) +
                (shown == 1 ? " session" : " sessions") + ", oldest first:");
    const auto cell = [&](const SessionRecord& session, double bottom) {
        const double filled = std::clamp((Accuracy(session) - bottom) / 10.0, 0.0, 1.0);
        out.Colour(Passed(session) ? Green : Red);
        if (out.Unicode()) {
            out.Text(RisingEighths[static_cast<int>(std::lround(filled * 8))]);
        } else {
            out.Text(filled >= 0.5 ? "#" : " ");
        }
        out.Plain();
        out.Text(" ");
    };
    const auto row = [&](std::string_view label, double bottom) {
        out.Text(label);
        out.Glyph("│", '|');
        out.Text(" ");
        for (const SessionRecord* session : sessions) cell(*session, bottom);
        out.Line();
    };
    row("100% ", PassMarkPercent);
    out.Colour(Yellow);
    out.Text(Right(std::to_string(PassMarkPercent) + "% ", 5));
    out.Glyph("┼", '+');
    out.Glyph("─", '-');
    for (const SessionRecord* session : sessions) {
        // A bar at the pass mark reaches the line, so that it never looks like one below it.
        if (ReachesPassMark(session->Score.Right(), session->Score.Sent())) {
            out.Colour(Passed(*session) ? Green : Red);
            out.Glyph("█", '#');
            out.Colour(Yellow);
        } else {
            out.Glyph("─", '-');
        }
        out.Glyph("─", '-');
    }
    out.Plain();
    out.Line("  pass");
    for (int band = ChartBands - 1; band >= 0; --band) row("     ", band * 10.0);
    out.Text("  0% ");
    out.Glyph("└", '+');
    for (std::size_t k = 0; k <= sessions.size(); ++k) {
        out.Glyph("─", '-');
        out.Glyph("─", '-');
    }
    out.Line();
    if (!out.Coloured()) WritePassMarks(out, sessions);
}

void WriteCharacters(Writer& out, const History& history) {
    std::vector<CharacterAccuracy> scores = RecentScores(history);
    const auto accuracy = [](const CharacterAccuracy& entry) {
        return entry.Score.Attempts > 0 ? entry.Score.Right / entry.Score.Attempts : 0.0;
    };
    std::sort(scores.begin(), scores.end(), [&](const auto& a, const auto& b) {
        if (accuracy(a) != accuracy(b)) return accuracy(a) < accuracy(b);
        return KochRank(a.Character) < KochRank(b.Character);
    });
    out.Line();
    out.Heading("Characters, weakest first, each over its last " + std::to_string(RecentAttempts) +
                " attempts:");
    for (const CharacterAccuracy& entry : scores) {
        const double fraction = accuracy(entry);
        const bool reaches = ReachesPassMark(entry.Score.Right, entry.Score.Attempts);
        const int cells = out.BarCells();
        out.Text("  ");
        out.Text(std::string(1, entry.Character));
        out.Text(out.Unicode() ? "  " : "  [");
        out.Colour(reaches ? Green : Red);
        if (out.Unicode()) {
            const long eighths = std::lround(fraction * cells * 8);
            for (long k = 0; k < cells; ++k) {
                out.Text(WideningEighths[std::clamp(eighths - k * 8, 0L, 8L)]);
            }
        } else {
            const long filled = std::lround(fraction * cells);
            for (long k = 0; k < cells; ++k) out.Text(k < filled ? "#" : ".");
        }
        out.Plain();
        out.Text(out.Unicode() ? " " : "]");
        out.Line(Right(std::to_string(static_cast<int>(fraction * 100)) + "%", 5) + "  " +
                 std::to_string(std::llround(entry.Score.Right)) + " of " +
                 std::to_string(std::llround(entry.Score.Attempts)));
    }
}

void WriteConfusions(Writer& out, const History& history) {
    const std::size_t shown = std::min(ChartSessions, history.Latest().size());
    std::map<std::pair<char, char>, int> confusions;
    for (auto session = history.Latest().end() - static_cast<std::ptrdiff_t>(shown);
         session != history.Latest().end(); ++session) {
        for (const auto& [pair, count] : session->Score.Confusions) confusions[pair] += count;
    }
    out.Line();
    const std::vector<Confusion> most = MostFrequent(confusions, ConfusionsShown);
    if (most.empty()) {
        out.Heading("No character was taken for another in the last " + std::to_string(shown) +
                    (shown == 1 ? " session." : " sessions."));
        return;
    }
    out.Heading("Taken for another most often, over the last " + std::to_string(shown) +
                (shown == 1 ? " session:" : " sessions:"));
    for (const Confusion& confusion : most) {
        out.Line("  " + std::string(1, confusion.Sent) + " copied as " + confusion.Typed +
                 Right(std::to_string(confusion.Count), 7));
    }
}

}  // namespace

std::string ProgressReport(const History& history, ReportStyle style) {
    Writer out(style);
    if (history.Sessions() == 0) {
        out.Line("No session has been kept yet.");
        return out.Take();
    }
    WriteSummary(out, history);
    out.Line();
    WriteChart(out, history);
    WriteCharacters(out, history);
    WriteConfusions(out, history);
    return out.Take();
}

PrintedReport ReportOnProgress(const std::filesystem::path& folder, ReportStyle style,
                               const ReportPart* part) {
    PrintedReport printed;
    if (folder.empty()) {
        printed.Output =
            "No progress kept yet: there is no home folder (" + std::string(NoHome) + ").\n";
        return printed;
    }
    const std::filesystem::path file = ProgressFile(folder);
    const ReadProgress read = ReadProgressFile(file, part ? part->Take : OtherLines{});
    if (!read.Found) {
        printed.Output = "No progress kept yet: there is no file " + Quoted(file) + ".\n";
        return printed;
    }
    if (!read.Problem.empty()) {
        printed.Note = "vekmc1: the progress could not be read: " + read.Problem;
        printed.Status = 1;
        return printed;
    }
    const std::string drills = part ? part->Write(style) : std::string();
    if (drills.empty() || read.Kept.Sessions() > 0)
        printed.Output = ProgressReport(read.Kept, style);
    if (!drills.empty()) printed.Output += (printed.Output.empty() ? "" : "\n") + drills;
    if (read.Kept.UnreadableLines() > 0) {
        printed.Note = "vekmc1: " + UnreadableNote(file, read.Kept.UnreadableLines());
    }
    return printed;
}

}  // namespace practice
