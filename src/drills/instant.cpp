#include "drills/instant.h"

#include <algorithm>
#include <cassert>

#include "material/random_pick.h"

namespace drills {

console::TimePoint SoundSchedule::Queue(console::TimePoint now, console::Clock::duration length) {
    const console::TimePoint start = std::max(now, m_end);
    m_end = start + length;
    return start;
}

console::Clock::duration TicksLast(double ticks, const console::SoundSettings& sound) {
    const double tickSeconds = console::TickSeconds(sound).value_or(5.0 / 91.0);
    return std::chrono::duration_cast<console::Clock::duration>(
        std::chrono::duration<double>(ticks * tickSeconds));
}

Milliseconds ReactionTime(console::TimePoint soundEnd, console::TimePoint key) {
    if (key <= soundEnd) return Milliseconds(0);
    return std::chrono::duration_cast<Milliseconds>(key - soundEnd);
}

std::optional<double> Median(std::vector<double> times) {
    if (times.empty()) return std::nullopt;
    const std::size_t middle = times.size() / 2;
    std::nth_element(times.begin(), times.begin() + static_cast<long>(middle), times.end());
    const double upper = times[middle];
    if (times.size() % 2 == 1) return upper;
    const double lower =
        *std::max_element(times.begin(), times.begin() + static_cast<long>(middle));
    return (lower + upper) / 2.0;
}

void ReactionTimes::AddEarlier(char character, Milliseconds median) {
    Of(character).Earlier = median.count();
}

void ReactionTimes::AddRight(char character, Milliseconds time) {
    Character& entry = Of(character);
    ++entry.Sent;
    ++entry.Right;
    entry.Times.push_back(time.count());
}

void ReactionTimes::AddMiss(char character) {
    Character& entry = Of(character);
    ++entry.Sent;
    entry.Times.push_back(Milliseconds(AnswerWindow).count());
}

int ReactionTimes::Sent() const {
    int sent = 0;
    for (const Character& entry : m_characters) sent += entry.Sent;
    return sent;
}

int ReactionTimes::Right() const {
    int right = 0;
    for (const Character& entry : m_characters) right += entry.Right;
    return right;
}

namespace {
std::optional<Milliseconds> InMilliseconds(std::optional<double> median) {
    if (!median) return std::nullopt;
    return Milliseconds(*median);
}
}  // namespace

std::optional<Milliseconds> ReactionTimes::SessionMedian(char character) const {
    return InMilliseconds(Median(Of(character).Times));
}

std::optional<Milliseconds> ReactionTimes::SessionMedian() const {
    std::vector<double> all;
    for (const Character& entry : m_characters) {
        all.insert(all.end(), entry.Times.begin(), entry.Times.end());
    }
    return InMilliseconds(Median(std::move(all)));
}

std::optional<Milliseconds> ReactionTimes::MedianWithEarlier(char character) const {
    const Character& entry = Of(character);
    std::vector<double> times = entry.Times;
    if (entry.Earlier) times.push_back(*entry.Earlier);
    return InMilliseconds(Median(std::move(times)));
}

std::optional<Milliseconds> ReactionTimes::LearnersMedian() const {
    std::vector<double> all;
    for (const Character& entry : m_characters) {
        all.insert(all.end(), entry.Times.begin(), entry.Times.end());
        if (entry.Earlier) all.push_back(*entry.Earlier);
    }
    return InMilliseconds(Median(std::move(all)));
}

std::string ReactionTimes::CharactersSent() const {
    std::string sent;
    for (std::size_t code = 0; code < m_characters.size(); ++code) {
        if (m_characters[code].Sent > 0) sent += static_cast<char>(code);
    }
    return sent;
}

std::vector<double> InstantWeights(std::string_view set, const ReactionTimes& times) {
    const std::optional<Milliseconds> learners = times.LearnersMedian();
    std::vector<double> weights;
    for (const char character : set) {
        const std::optional<Milliseconds> median = times.MedianWithEarlier(character);
        double weight = 1.0;
        if (median && learners && learners->count() > 0) {
            weight = std::clamp(*median / *learners, 1.0, MostInstantWeight);
        }
        weights.push_back(weight);
    }
    return weights;
}

CharacterDrawer::CharacterDrawer(std::string set, std::uint32_t seed) : m_set(std::move(set)) {
    assert(!m_set.empty());
    m_random.SeedWith(seed);
}

char CharacterDrawer::Draw(const ReactionTimes& times) {
    const std::vector<double> weights = InstantWeights(m_set, times);
    return m_set[material::WeightedChoice(weights).Pick(m_random)];
}

std::vector<CharacterTiming> SlowestFirst(const ReactionTimes& times) {
    std::vector<CharacterTiming> list;
    for (const char character : times.CharactersSent()) {
        list.push_back({character, times.Sent(character), times.Right(character),
                        times.SessionMedian(character)->count()});
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.MedianMilliseconds != b.MedianMilliseconds) {
            return a.MedianMilliseconds > b.MedianMilliseconds;
        }
        return a.Right * b.Sent < b.Right * a.Sent;
    });
    return list;
}

}  // namespace drills
