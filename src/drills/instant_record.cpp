#include "drills/instant_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "practice/koch.h"
#include "practice/progress.h"

namespace drills {

namespace {

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string WholeMilliseconds(double value) { return std::to_string(std::llround(value)); }

// Reads the field "name=value" off the front of the rest.
std::optional<std::string_view> Field(std::string_view& rest, std::string_view name) {
    const std::size_t end = rest.find(' ');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (field.size() <= name.size() || !field.starts_with(name) || field[name.size()] != '=') {
        return std::nullopt;
    }
    return field.substr(name.size() + 1);
}

template <class Number>
bool Read(std::string_view text, Number& number) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size();
}

// Reads a count that is not negative and the separator after it, or the end.
bool ReadCount(std::string_view& text, char separator, int& count) {
    const std::size_t end = text.find(separator);
    if (!Read(text.substr(0, end), count) || count < 0) return false;
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return true;
}

// "K:20:19:412,M:18:18:380": each character, then its counts and median. The character comes
// first and stands alone, so that a comma or a colon of the marks reads as one too.
bool ReadCharacters(std::string_view text, std::vector<CharacterTiming>& characters) {
    while (!text.empty()) {
        if (text.size() < 2 || text[1] != ':') return false;
        CharacterTiming timing;
        timing.Character = text[0];
        text.remove_prefix(2);
        int median = 0;
        const std::size_t end = text.find(',');
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && text.empty()) return false;
        if (!ReadCount(item, ':', timing.Sent) || !ReadCount(item, ':', timing.Right) ||
            !ReadCount(item, ',', median) || !item.empty() || timing.Sent == 0 ||
            timing.Right > timing.Sent ||
            (!characters.empty() && characters.back().Character >= timing.Character)) {
            return false;
        }
        timing.MedianMilliseconds = median;
        characters.push_back(timing);
    }
    return !characters.empty();
}

bool ReadsAsTime(std::string_view text) {
    constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:dd";
    constexpr std::string_view Offset = "+dddd";
    if (text.size() != Shape.size() && text.size() != Shape.size() + Offset.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char shape = k < Shape.size() ? Shape[k] : Offset[k - Shape.size()];
        const char character = text[k];
        if (shape == 'd'   ? !(character >= '0' && character <= '9')
            : shape == '+' ? character != '+' && character != '-'
                           : character != shape) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string FormatInstantRecord(const InstantRecord& record) {
    std::string line = record.StartedAt + " " + std::string(InstantKind);
    if (record.Lesson > 0) {
        line += " lesson=" + std::to_string(record.Lesson);
    } else {
        line += " set=" + record.Set;
    }
    line += " timing=" + record.Timing;
    line += " wpm=" + OneDecimal(record.WordsPerMinute);
    line += " sent=" + std::to_string(record.Sent);
    line += " right=" + std::to_string(record.Right);
    line += " median=" + WholeMilliseconds(record.MedianMilliseconds);
    std::string characters;
    for (const CharacterTiming& timing : record.Characters) {
        if (!characters.empty()) characters += ',';
        characters += std::string(1, timing.Character) + ':' + std::to_string(timing.Sent) + ':' +
                      std::to_string(timing.Right) + ':' +
                      WholeMilliseconds(timing.MedianMilliseconds);
    }
    line += " chars=" + characters;
    return practice::CheckedLine(line);
}

std::optional<InstantRecord> ParseInstantRecord(std::string_view line) {
    const std::optional<std::string_view> body = practice::CheckedBody(line);
    if (!body) return std::nullopt;
    std::string_view rest = *body;
    InstantRecord record;
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    record.StartedAt = rest.substr(0, space);
    rest.remove_prefix(space + 1);
    if (!ReadsAsTime(record.StartedAt) || !rest.starts_with(InstantKind)) return std::nullopt;
    rest.remove_prefix(std::min(rest.size(), InstantKind.size() + 1));
    if (rest.starts_with("lesson=")) {
        const auto lesson = Field(rest, "lesson");
        if (!lesson || !Read(*lesson, record.Lesson) || record.Lesson < practice::FirstLesson ||
            record.Lesson > practice::LastLesson) {
            return std::nullopt;
        }
    } else {
        const auto set = Field(rest, "set");
        if (!set || set->empty() || practice::PracticeSet(*set) != *set) return std::nullopt;
        record.Set = *set;
    }
    const auto timing = Field(rest, "timing");
    const auto wpm = Field(rest, "wpm");
    const auto sent = Field(rest, "sent");
    const auto right = Field(rest, "right");
    const auto median = Field(rest, "median");
    const auto characters = Field(rest, "chars");
    int medianMilliseconds = 0;
    if (!timing || (*timing != "standard" && *timing != "program") || !wpm || !sent || !right ||
        !median || !characters || !rest.empty() || !Read(*wpm, record.WordsPerMinute) ||
        !std::isfinite(record.WordsPerMinute) || record.WordsPerMinute <= 0 ||
        !Read(*sent, record.Sent) || !Read(*right, record.Right) ||
        !Read(*median, medianMilliseconds) || medianMilliseconds < 0 ||
        !ReadCharacters(*characters, record.Characters)) {
        return std::nullopt;
    }
    record.Timing = *timing;
    record.MedianMilliseconds = medianMilliseconds;
    int sentSum = 0;
    int rightSum = 0;
    for (const CharacterTiming& entry : record.Characters) {
        sentSum += entry.Sent;
        rightSum += entry.Right;
    }
    if (sentSum != record.Sent || rightSum != record.Right) return std::nullopt;
    return record;
}

void InstantHistory::Add(InstantRecord record) {
    ++m_sessions;
    for (const CharacterTiming& timing : record.Characters) {
        m_medians[timing.Character] = timing.MedianMilliseconds;
    }
    m_latest.push_back(std::move(record));
    if (m_latest.size() > TrendSessions) m_latest.pop_front();
}

namespace {

constexpr int ChartRows = 8;
constexpr const char* RisingEighths[9] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// The top of the chart: the slowest median, up to the next 100 ms.
double ChartTop(const std::deque<InstantRecord>& sessions) {
    double slowest = 0;
    for (const InstantRecord& session : sessions) {
        slowest = std::max(slowest, session.MedianMilliseconds);
    }
    return std::max(100.0, std::ceil(slowest / 100.0) * 100.0);
}

std::string Accuracy(const InstantRecord& record) {
    return std::to_string(record.Sent == 0 ? 0 : 100 * record.Right / record.Sent) + "%";
}

}  // namespace

std::string InstantTrend(const InstantHistory& history, practice::ReportStyle style) {
    const std::deque<InstantRecord>& sessions = history.Latest();
    if (sessions.empty()) return {};
    std::string out;
    const auto glyph = [&](const char* unicode, const char* ascii) {
        out += style.Unicode ? unicode : ascii;
    };
    const auto heading = [&](const std::string& text) {
        if (style.Colour) out += "\x1b[1m";
        out += text;
        if (style.Colour) out += "\x1b[0m";
        out += '\n';
    };
    const InstantRecord& last = sessions.back();
    heading("Instant recognition: " + std::to_string(history.Sessions()) +
            (history.Sessions() == 1 ? " session" : " sessions"));
    out += "Last session: " + last.StartedAt.substr(0, 16) + ", " +
           (last.Lesson > 0 ? "lesson " + std::to_string(last.Lesson) : "set " + last.Set) +
           ", median " + WholeMilliseconds(last.MedianMilliseconds) + " ms, " + Accuracy(last) +
           " right at " + OneDecimal(last.WordsPerMinute) + " words per minute\n\n";
    heading("Median time from the end of the sound to the key, the last " +
            std::to_string(sessions.size()) +
            (sessions.size() == 1 ? " session:" : " sessions, oldest first:"));
    const double top = ChartTop(sessions);
    const double row = top / ChartRows;
    for (int band = ChartRows - 1; band >= 0; --band) {
        const double bottom = band * row;
        out += band == ChartRows - 1 ? Padded(WholeMilliseconds(top) + " ms ", 8)
                                     : std::string(8, ' ');
        glyph("│", "|");
        out += ' ';
        for (const InstantRecord& session : sessions) {
            const double filled = std::clamp((session.MedianMilliseconds - bottom) / row, 0.0, 1.0);
            if (style.Unicode) {
                out += RisingEighths[static_cast<int>(std::lround(filled * 8))];
            } else {
                out += filled >= 0.5 ? "#" : " ";
            }
            out += ' ';
        }
        out.erase(out.find_last_not_of(' ') + 1);
        out += '\n';
    }
    out += "   0 ms ";
    glyph("└", "+");
    for (std::size_t k = 0; k <= sessions.size(); ++k) glyph("──", "--");
    out += '\n';
    if (sessions.size() > 1) {
        const double change = last.MedianMilliseconds - sessions.front().MedianMilliseconds;
        out += "From " + WholeMilliseconds(sessions.front().MedianMilliseconds) + " ms to " +
               WholeMilliseconds(last.MedianMilliseconds) + " ms: " +
               (change < 0   ? WholeMilliseconds(-change) + " ms quicker"
                : change > 0 ? WholeMilliseconds(change) + " ms slower"
                             : "no change") +
               ".\n";
    }
    return out;
}

practice::ReportPart InstantReportPart(InstantHistory& history) {
    return {[&history](std::string_view line) {
                if (auto record = ParseInstantRecord(line)) history.Add(std::move(*record));
            },
            [&history](practice::ReportStyle style) { return InstantTrend(history, style); }};
}

}  // namespace drills
