#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace drills {

// A race is 50 calls (or words), each sent once at the speed the race has reached.
inline constexpr int RaceLength = 50;
inline constexpr double RaceStartSpeed = 20.0;
// A call copied right raises the speed by a step, any other lowers it by one, never below the
// slowest or above the fastest speed the sender is asked for.
inline constexpr double RaceSpeedStep = 2.0;
inline constexpr double RaceSlowest = 5.0;
inline constexpr double RaceFastest = 100.0;
// A call with more characters wrong than this earns nothing.
inline constexpr int MostWrongWithPoints = 3;

// The characters of the answer that do not match the call, by the line-up of copy practice:
// each character missed, taken for another or typed extra counts once, so that a character
// left out costs one and not every one after it.
int CharactersWrong(std::string_view sent, std::string_view typed);

// A call's points: its length times the speed it was sent at, in words per minute. With one to
// three characters wrong it earns a fifth of that divided by the number wrong (a fifth, a
// tenth, a fifteenth), with more nothing; a call heard again with F6 earns half. Rounded to the
// nearest point.
int CallPoints(std::size_t length, double speed, int wrong, bool repeated);

// The speed of the next call.
double NextSpeed(double speed, bool right);

struct CallResult {
    std::string Sent;
    std::string Typed;
    double Speed = 0;  // that it was sent at
    bool Repeated = false;
    int Wrong = 0;
    int Points = 0;
    bool Right() const { return Wrong == 0; }
};

// The race as it goes: its speed, score and the calls answered.
class Race {
public:
    explicit Race(double startSpeed, int calls = RaceLength);

    double Speed() const { return m_speed; }
    int Calls() const { return m_calls; }
    int Answered() const { return static_cast<int>(m_results.size()); }
    bool Finished() const { return Answered() >= m_calls; }
    long long Score() const { return m_score; }
    // The fastest speed a call was copied right at; 0 before any was.
    double TopSpeed() const { return m_topSpeed; }
    const std::vector<CallResult>& Results() const { return m_results; }

    // Scores the answer to the call just sent at the current speed and moves the speed on.
    const CallResult& Answer(std::string sent, std::string typed, bool repeated);

private:
    int m_calls;
    double m_speed;
    long long m_score = 0;
    double m_topSpeed = 0;
    std::vector<CallResult> m_results;
};

// "24" for a whole number of words per minute, "22.5" otherwise.
std::string SpeedText(double speed);

}  // namespace drills
