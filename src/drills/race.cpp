#include "drills/race.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "practice/scoring.h"

namespace drills {

int CharactersWrong(std::string_view sent, std::string_view typed) {
    const std::vector<practice::Column> columns = practice::Align(sent, typed);
    return static_cast<int>(std::count_if(columns.begin(), columns.end(), [](const auto& column) {
        return column.How != practice::Mark::Right;
    }));
}

int CallPoints(std::size_t length, double speed, int wrong, bool repeated) {
    if (wrong > MostWrongWithPoints) return 0;
    double points = static_cast<double>(length) * speed;
    if (wrong > 0) points /= 5.0 * wrong;
    if (repeated) points /= 2.0;
    return static_cast<int>(std::lround(points));
}

double NextSpeed(double speed, bool right) {
    return std::clamp(speed + (right ? RaceSpeedStep : -RaceSpeedStep), RaceSlowest, RaceFastest);
}

Race::Race(double startSpeed, int calls)
    : m_calls(calls), m_speed(std::clamp(startSpeed, RaceSlowest, RaceFastest)) {}

const CallResult& Race::Answer(std::string sent, std::string typed, bool repeated) {
    CallResult result;
    result.Wrong = CharactersWrong(sent, typed);
    result.Points = CallPoints(sent.size(), m_speed, result.Wrong, repeated);
    result.Sent = std::move(sent);
    result.Typed = std::move(typed);
    result.Speed = m_speed;
    result.Repeated = repeated;
    m_score += result.Points;
    if (result.Right()) m_topSpeed = std::max(m_topSpeed, m_speed);
    m_speed = NextSpeed(m_speed, result.Right());
    m_results.push_back(std::move(result));
    return m_results.back();
}

std::string SpeedText(double speed) {
    char text[32];
    if (speed == std::floor(speed)) {
        std::snprintf(text, sizeof text, "%.0f", speed);
    } else {
        std::snprintf(text, sizeof text, "%.1f", speed);
    }
    return text;
}

}  // namespace drills
