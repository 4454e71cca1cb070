#include "practice/progress.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "practice/koch.h"

namespace practice {

namespace {

constexpr std::string_view CheckField = " check=";
// Longer than any line the program writes (41 characters and every confusion among them, each
// with a count of ten digits, come to about 26 KB), so that a line without an end, or a file
// of no lines at all, is never held whole.
constexpr std::size_t LongestLine = 64 * 1024;

// FNV-1a: cheap, and any torn or edited line changes it.
std::uint32_t Checksum(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char character : text) {
        hash ^= static_cast<unsigned char>(character);
        hash *= 16777619u;
    }
    return hash;
}

bool Sounds(char character) { return IsPracticeCharacter(character); }

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A speed as it was asked for: 20, 21.84.
std::string SpeedNumber(double wordsPerMinute) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", wordsPerMinute);
    return text;
}

// Reads the field "name=value" off the front of the line.
std::optional<std::string_view> Field(std::string_view& rest, std::string_view name) {
    const std::size_t end = rest.find(' ');
    std::string_view field = rest.substr(0, end);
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

bool ReadCount(std::string_view text, int& count) { return Read(text, count) && count >= 0; }

bool ReadSpeed(std::string_view text, std::optional<double>& speed) {
    double number = 0;
    if (!Read(text, number) || !std::isfinite(number) || number <= 0) return false;
    speed = number;
    return true;
}

// " timing=standard speed=20 effective=15", which lines kept before it was recorded lack.
bool ReadTiming(std::string_view rest, SessionRecord& record) {
    if (rest.empty()) return true;
    const auto timing = Field(rest, "timing");
    const auto speed = Field(rest, "speed");
    if (!timing || !speed || !ReadSpeed(*speed, record.CharacterSpeed)) return false;
    if (*timing == "standard") {
        record.Timing = console::Timing::Standard;
    } else if (*timing != "program") {
        return false;
    }
    if (rest.empty()) return true;
    const auto effective = Field(rest, "effective");
    return effective && rest.empty() && record.Timing == console::Timing::Standard &&
           ReadSpeed(*effective, record.EffectiveSpeed);
}

// "K:20:19:1,M:18:18:0", or "-" for none. The character comes first whatever it is, so an item
// ends at the first comma after it: the mark , is a character too.
bool ReadCharacters(std::string_view text, Tally& score) {
    if (text == "-") return true;
    while (!text.empty()) {
        const std::size_t end = text.find(',', 2);
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && text.empty()) return false;
        if (item.size() < 7 || !Sounds(item[0]) || item[1] != ':') return false;
        const char character = item[0];
        item.remove_prefix(2);
        const std::size_t first = item.find(':');
        const std::size_t second = item.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) return false;
        CharacterScore counts;
        if (!ReadCount(item.substr(0, first), counts.Sent) ||
            !ReadCount(item.substr(first + 1, second - first - 1), counts.Right) ||
            !ReadCount(item.substr(second + 1), counts.Missed) || counts.Sent == 0 ||
            counts.Right + counts.Missed > counts.Sent) {
            return false;
        }
        if (!score.Characters.emplace(character, counts).second) return false;
    }
    return true;
}

// "H>S:2,5>H:1", or "-" for none; as above, a comma among the first three is a character.
bool ReadConfusions(std::string_view text, Tally& score) {
    if (text == "-") return true;
    while (!text.empty()) {
        const std::size_t end = text.find(',', 4);
        const std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (end != std::string_view::npos && text.empty()) return false;
        int count = 0;
        if (item.size() < 5 || !Sounds(item[0]) || item[1] != '>' || !Sounds(item[2]) ||
            item[0] == item[2] || item[3] != ':' || !ReadCount(item.substr(4), count) ||
            count == 0) {
            return false;
        }
        if (!score.Confusions.emplace(std::pair{item[0], item[2]}, count).second) return false;
    }
    return true;
}

// What was taken for another character must add up with what was right and missed.
bool Consistent(const Tally& score) {
    std::array<int, 256> confused{};
    for (const auto& [pair, count] : score.Confusions) {
        confused[static_cast<unsigned char>(pair.first)] += count;
    }
    for (const auto& [character, counts] : score.Characters) {
        if (counts.Right + counts.Missed + confused[static_cast<unsigned char>(character)] !=
            counts.Sent) {
            return false;
        }
        confused[static_cast<unsigned char>(character)] = 0;
    }
    return std::all_of(confused.begin(), confused.end(), [](int count) { return count == 0; });
}

// "2026-12-22T15:52:03", then an offset such as "+0100" or nothing.
bool ReadsAsTime(std::string_view text) {
    constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < Shape.size()) return false;
    for (std::size_t k = 0; k < Shape.size(); ++k) {
        const bool digit = text[k] >= '0' && text[k] <= '9';
        if (Shape[k] == 'd' ? !digit : text[k] != Shape[k]) return false;
    }
    const std::string_view offset = text.substr(Shape.size());
    return offset.empty() || (offset.size() == 5 && (offset[0] == '+' || offset[0] == '-') &&
                              std::all_of(offset.begin() + 1, offset.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace

bool Passed(const SessionRecord& record) {
    return Passed(record.Score.Right(), record.Score.Sent());
}

std::string FormatRecord(const SessionRecord& record) {
    std::string line = record.StartedAt;
    // Random groups, the first material, have no field, so that their lines read as before.
    if (record.Sent != Material::Groups) {
        line += " material=" + std::string(MaterialName(record.Sent));
    }
    if (record.Lesson > 0) {
        line += " lesson=" + std::to_string(record.Lesson);
    } else if (!record.Set.empty() || record.Sent == Material::Groups) {
        line += " set=" + record.Set;
    }
    line += " sent=" + std::to_string(record.Score.Sent());
    line += " right=" + std::to_string(record.Score.Right());
    line += " seconds=" + Number(record.Seconds);
    line += " wpm=" + Number(record.WordsPerMinute);
    std::string characters;
    for (const auto& [character, score] : record.Score.Characters) {
        if (!characters.empty()) characters += ',';
        characters += std::string(1, character) + ':' + std::to_string(score.Sent) + ':' +
                      std::to_string(score.Right) + ':' + std::to_string(score.Missed);
    }
    line += " chars=" + (characters.empty() ? "-" : characters);
    std::string confusions;
    for (const auto& [pair, count] : record.Score.Confusions) {
        if (!confusions.empty()) confusions += ',';
        confusions += std::string{pair.first, '>', pair.second, ':'} + std::to_string(count);
    }
    line += " confusions=" + (confusions.empty() ? "-" : confusions);
    line += " extra=" + std::to_string(record.Score.Extra);
    if (record.CharacterSpeed) {
        line += record.Timing == console::Timing::Standard ? " timing=standard" : " timing=program";
        line += " speed=" + SpeedNumber(*record.CharacterSpeed);
        if (record.EffectiveSpeed) line += " effective=" + SpeedNumber(*record.EffectiveSpeed);
    }
    return CheckedLine(line);
}

std::string CheckedLine(std::string_view body) {
    char check[16];
    std::snprintf(check, sizeof check, "%08x", Checksum(body));
    return std::string(body) + std::string(CheckField) + check + '\n';
}

std::optional<std::string_view> CheckedBody(std::string_view line) {
    const std::size_t checkAt = line.rfind(CheckField);
    if (checkAt == std::string_view::npos) return std::nullopt;
    const std::string_view body = line.substr(0, checkAt);
    std::uint32_t check = 0;
    const std::string_view checkText = line.substr(checkAt + CheckField.size());
    if (checkText.size() != 8) return std::nullopt;
    const auto [end, error] =
        std::from_chars(checkText.data(), checkText.data() + checkText.size(), check, 16);
    if (error != std::errc{} || end != checkText.data() + checkText.size() ||
        check != Checksum(body)) {
        return std::nullopt;
    }
    return body;
}

std::optional<SessionRecord> ParseRecord(std::string_view line) {
    const std::optional<std::string_view> body = CheckedBody(line);
    if (!body) return std::nullopt;

    SessionRecord record;
    std::string_view rest = *body;
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    record.StartedAt = rest.substr(0, space);
    if (!ReadsAsTime(record.StartedAt)) return std::nullopt;
    rest.remove_prefix(space + 1);
    if (rest.starts_with("material=")) {
        const auto name = Field(rest, "material");
        const std::optional<Material> material = name ? MaterialNamed(*name) : std::nullopt;
        if (!material || *material == Material::Groups) return std::nullopt;
        record.Sent = *material;
    }
    // Material that no lesson restricts has neither field.
    if (rest.starts_with("lesson=")) {
        const auto lesson = Field(rest, "lesson");
        if (!lesson || !Read(*lesson, record.Lesson) || record.Lesson < FirstLesson ||
            record.Lesson > LastLesson) {
            return std::nullopt;
        }
    } else if (rest.starts_with("set=") || record.Sent == Material::Groups) {
        const auto set = Field(rest, "set");
        if (!set || PracticeSet(*set) != *set) return std::nullopt;
        record.Set = *set;
    }
    int sent = 0, right = 0;
    const auto sentText = Field(rest, "sent");
    const auto rightText = Field(rest, "right");
    const auto seconds = Field(rest, "seconds");
    const auto wpm = Field(rest, "wpm");
    const auto characters = Field(rest, "chars");
    const auto confusions = Field(rest, "confusions");
    const auto extra = Field(rest, "extra");
    if (!sentText || !rightText || !seconds || !wpm || !characters || !confusions || !extra ||
        !ReadTiming(rest, record) || !ReadCount(*sentText, sent) || !ReadCount(*rightText, right) ||
        !Read(*seconds, record.Seconds) || !Read(*wpm, record.WordsPerMinute) ||
        !std::isfinite(record.Seconds) || record.Seconds < 0 ||
        !std::isfinite(record.WordsPerMinute) || record.WordsPerMinute < 0 ||
        !ReadCharacters(*characters, record.Score) || !ReadConfusions(*confusions, record.Score) ||
        !ReadCount(*extra, record.Score.Extra) || !Consistent(record.Score) ||
        record.Score.Sent() != sent || record.Score.Right() != right) {
        return std::nullopt;
    }
    return record;
}

bool OfAnotherKind(std::string_view line) {
    const std::optional<std::string_view> body = CheckedBody(line);
    if (!body) return false;
    const std::size_t space = body->find(' ');
    return space != std::string_view::npos && ReadsAsTime(body->substr(0, space)) &&
           body->substr(space + 1).starts_with(KindField);
}

int LessonReachedAfter(int reached, const SessionRecord& record) {
    if (record.Lesson == 0 || !MovesTheLesson(record.Sent) || !Passed(record)) return reached;
    return std::max(reached, std::min(record.Lesson + 1, LastLesson));
}

History::History(const std::vector<SessionRecord>& records, int unreadableLines)
    : m_unreadableLines(unreadableLines) {
    for (const SessionRecord& record : records) Add(record);
}

void History::Add(SessionRecord record) {
    const long long number = m_sessions++;
    m_seconds += record.Seconds;
    m_reached = LessonReachedAfter(m_reached, record);
    for (const auto& [character, counts] : record.Score.Characters) {
        Attempts& attempts = m_attempts[static_cast<unsigned char>(character)];
        attempts.Sessions.push_back({counts.Sent, counts.Right});
        attempts.Sent += counts.Sent;
        attempts.LastSession = number;
        // The oldest session counts no more once the newer ones hold enough attempts.
        while (attempts.Sent - attempts.Sessions.front().Sent >= RecentAttempts) {
            attempts.Sent -= attempts.Sessions.front().Sent;
            attempts.Sessions.pop_front();
        }
    }
    m_latest.push_back(std::move(record));
    if (m_latest.size() > LatestSessions) m_latest.pop_front();
}

std::vector<CharacterAccuracy> History::RecentScores() const {
    std::vector<CharacterAccuracy> list;
    for (int index = 0; index < 256; ++index) {
        const Attempts& attempts = m_attempts[static_cast<std::size_t>(index)];
        if (attempts.Sessions.empty()) continue;
        RecentScore score;
        for (auto session = attempts.Sessions.rbegin(); session != attempts.Sessions.rend();
             ++session) {
            const double room = RecentAttempts - score.Attempts;
            const double share = std::min(1.0, room / session->Sent);
            score.Attempts += session->Sent * share;
            score.Right += session->Right * share;
        }
        list.push_back({static_cast<char>(index), score});
    }
    // The most recently practised first; those of one session in the order of the characters.
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        return m_attempts[static_cast<unsigned char>(a.Character)].LastSession >
               m_attempts[static_cast<unsigned char>(b.Character)].LastSession;
    });
    return list;
}

void HistoryReader::Take(std::string_view piece) {
    while (!piece.empty()) {
        const std::size_t end = piece.find('\n');
        const std::string_view part = piece.substr(0, end);
        if (!m_overlong && m_line.size() + part.size() > LongestLine) {
            m_overlong = true;
            m_line.clear();
        }
        if (!m_overlong) m_line += part;
        if (end == std::string_view::npos) return;
        piece.remove_prefix(end + 1);
        if (m_overlong) {
            m_history.AddUnreadableLine();
            m_overlong = false;
            m_first = false;
        } else {
            TakeLine(m_line);
        }
        m_line.clear();
    }
}

History HistoryReader::Finish() {
    if (m_overlong) {
        m_history.AddUnreadableLine();
    } else if (!m_line.empty()) {
        TakeLine(m_line);
    }
    m_line.clear();
    m_overlong = false;
    return std::move(m_history);
}

void HistoryReader::TakeLine(std::string_view line) {
    const bool header = m_first && line == ProgressHeader;
    m_first = false;
    if (header || line.empty()) return;
    if (std::optional<SessionRecord> record = ParseRecord(line)) {
        m_history.Add(std::move(*record));
    } else if (OfAnotherKind(line)) {
        if (m_others) m_others(line);
    } else {
        m_history.AddUnreadableLine();
    }
}

History ParseHistory(std::string_view text) {
    HistoryReader reader;
    reader.Take(text);
    return reader.Finish();
}

}  // namespace practice
