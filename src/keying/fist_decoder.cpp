#include "keying/fist_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "morse/code_table.h"

namespace keying {

namespace {

// How strongly the character's speed is held to the estimate, in marks' and spaces' worth.
constexpr double EstimateWeight = 2;
// How much of a character's speed the estimate takes on: enough to follow a fist that
// changes speed within a few characters, little enough that one odd character is not all.
constexpr double SpeedFollowing = 0.6;
// How fast the dash and the gap inside a character learn the fist's own proportions: over
// tens of characters.
constexpr double ShapeLearning = 0.1;
// A mark or space more than twice or half what it should be counts as no more than that, so
// that a hesitation does not throw the estimate.
constexpr double ResidualLimit = 0.7;
// The opening is read once its marks and spaces span at least this ratio, so that the
// shortest of them is a dot or the gap inside a character; those within the second ratio of
// the shortest make the first dot.
constexpr double OpeningSpan = 2.0;
constexpr double DotCluster = 1.6;
constexpr std::size_t LongestPattern = 7;
// Where a silence becomes a word space, from the character gap (0) to the word gap (1).
constexpr double WordSpaceAt = 0.4;
// The spaces between characters the decoder learns their two kinds from: the latest, each
// taken as at most twice a standard word gap, so that one long pause is not a kind of its own.
constexpr std::size_t SpacesLearnedFrom = 40;
constexpr double LongestSpaceLearned = 14;
constexpr double SpaceKindsApart = 1.6;
constexpr double LongestCharacterGap = 5;

double Seconds(std::chrono::nanoseconds length) {
    return static_cast<double>(length.count()) * 1e-9;
}
std::chrono::nanoseconds Nanoseconds(double seconds) {
    return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}
// A mark or gap of no length (a key that bounced) must not make an infinite logarithm.
double LogOf(double seconds) { return std::log(std::max(seconds, 1e-4)); }
double Clipped(double residual) { return std::clamp(residual, -ResidualLimit, ResidualLimit); }

char CharacterFor(const std::string& pattern) {
    for (const morse::CodeEntry& entry : morse::MorseCodeTable) {
        if (entry.Pattern == pattern) return entry.Character;
    }
    return FistDecoder::UnknownCharacter;
}

}  // namespace

struct FistDecoder::Reading {
    std::string Pattern;
    double LogSpeed;  // the character's dot against the estimate, in natural logs
};

void FistDecoder::Take(const KeyEvent& event) {
    if (m_known) {
        TakeLive(event);
        return;
    }
    m_opening.push_back(event);
    if (TryToLearnTheDot(false)) {
        for (const KeyEvent& held : std::exchange(m_opening, {})) TakeLive(held);
    }
}

std::string FistDecoder::Advance(TimePoint now) {
    DecideUntil(now);
    return std::exchange(m_text, {});
}

std::optional<TimePoint> FistDecoder::NextDecision() const {
    if (!m_known || m_down || !m_started) return std::nullopt;
    if (!m_marks.empty()) return m_lastChange + Nanoseconds(CharacterEnd());
    if (m_wordOpen) return m_lastChange + Nanoseconds(WordSpace());
    return std::nullopt;
}

std::string FistDecoder::Finish() {
    if (!m_known && TryToLearnTheDot(true)) {
        for (const KeyEvent& held : std::exchange(m_opening, {})) TakeLive(held);
    }
    // A key still down has made no mark yet.
    if (m_known && !m_marks.empty()) ReadCharacter(m_lastChange);
    return std::exchange(m_text, {});
}

std::optional<std::chrono::nanoseconds> FistDecoder::Dot() const {
    if (!m_known) return std::nullopt;
    return Nanoseconds(std::exp(m_logDot));
}

void FistDecoder::TakeLive(const KeyEvent& event) {
    if (event.Down == m_down) return;  // reported twice
    if (event.Down) {
        DecideUntil(event.At);
        if (m_started) {
            const double gap = Seconds(event.At - m_lastChange);
            if (!m_marks.empty()) {
                m_gaps.push_back(gap);
            } else {
                const ElementKind kind =
                    m_wordOpen ? ElementKind::CharacterGap : ElementKind::WordGap;
                m_gapBefore = Element{kind, event.At - m_lastChange, *Dot()};
                m_elements.push_back(*m_gapBefore);
                LearnTheSpacesBetweenCharacters(gap);
            }
        }
        m_started = true;
    } else {
        m_marks.push_back(Seconds(event.At - m_lastChange));
        // The silence to come is judged at the speed of the character so far.
        m_logLocalSpeed = Read().LogSpeed;
    }
    m_down = event.Down;
    m_lastChange = event.At;
}

void FistDecoder::DecideUntil(TimePoint now) {
    if (!m_known || m_down || !m_started) return;
    // The same times as NextDecision gives, so that a caller woken then sees the decision.
    if (!m_marks.empty()) {
        const TimePoint end = m_lastChange + Nanoseconds(CharacterEnd());
        if (now < end) return;
        ReadCharacter(end);
    }
    const TimePoint space = m_lastChange + Nanoseconds(WordSpace());
    if (m_wordOpen && now >= space) {
        m_text += ' ';
        m_characters.push_back({' ', "", space});
        m_wordOpen = false;
    }
}

// The character's marks, the gaps between them and the space before it, read together: for
// each way of calling the shortest marks dots and the rest dashes, the speed that fits them
// best near the estimate, and the way that leaves the least unexplained.
FistDecoder::Reading FistDecoder::Read() const {
    std::vector<std::size_t> order(m_marks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return m_marks[a] < m_marks[b]; });
    double spaceSum = 0;
    double spaceSquares = 0;
    int count = 0;
    const auto addSpace = [&](double residual) {
        spaceSum += residual;
        spaceSquares += residual * residual;
        ++count;
    };
    for (const double gap : m_gaps) addSpace(Clipped(LogOf(gap) - m_logDot - m_logElementGap));
    if (m_gapBefore) {
        const double shape =
            m_gapBefore->Kind == ElementKind::WordGap ? m_logWordGap : m_logCharacterGap;
        addSpace(Clipped(LogOf(Seconds(m_gapBefore->Length)) - m_logDot - shape));
    }
    count += static_cast<int>(m_marks.size());
    const double weight = count + EstimateWeight;

    double bestCost = std::numeric_limits<double>::infinity();
    std::size_t bestDots = 0;
    double bestSpeed = 0;
    for (std::size_t dots = 0; dots <= m_marks.size(); ++dots) {
        double sum = spaceSum;
        double squares = spaceSquares;
        for (std::size_t rank = 0; rank < order.size(); ++rank) {
            const double shape = rank < dots ? 0.0 : m_logDash;
            const double residual = Clipped(LogOf(m_marks[order[rank]]) - m_logDot - shape);
            sum += residual;
            squares += residual * residual;
        }
        const double cost = squares - sum * sum / weight;
        if (cost < bestCost) {
            bestCost = cost;
            bestDots = dots;
            bestSpeed = sum / weight;
        }
    }
    std::string pattern(m_marks.size(), '-');
    for (std::size_t rank = 0; rank < bestDots; ++rank) pattern[order[rank]] = '.';
    return {pattern, bestSpeed};
}

void FistDecoder::ReadCharacter(TimePoint at) {
    const Reading reading = Read();
    const char character =
        reading.Pattern.size() > LongestPattern ? UnknownCharacter : CharacterFor(reading.Pattern);
    m_text += character;
    m_characters.push_back({character, reading.Pattern, at});

    const double localLogDot = m_logDot + reading.LogSpeed;
    const auto localDot = Nanoseconds(std::exp(localLogDot));
    double dashes = 0;
    int dashCount = 0;
    for (std::size_t index = 0; index < m_marks.size(); ++index) {
        const bool dash = reading.Pattern[index] == '-';
        if (index > 0) {
            m_elements.push_back(
                {ElementKind::ElementGap, Nanoseconds(m_gaps[index - 1]), localDot});
        }
        m_elements.push_back(
            {dash ? ElementKind::Dash : ElementKind::Dot, Nanoseconds(m_marks[index]), localDot});
        if (dash) {
            dashes += Clipped(LogOf(m_marks[index]) - localLogDot - m_logDash);
            ++dashCount;
        }
    }
    // The proportions learn from what is left once the character's own speed is taken out.
    if (dashCount > 0) m_logDash += ShapeLearning * dashes / dashCount;
    if (!m_gaps.empty()) {
        double gaps = 0;
        for (const double gap : m_gaps) gaps += Clipped(LogOf(gap) - localLogDot - m_logElementGap);
        m_logElementGap += ShapeLearning * gaps / static_cast<double>(m_gaps.size());
    }
    KeepTheShapeApart();
    m_logDot += SpeedFollowing * reading.LogSpeed;

    m_marks.clear();
    m_gaps.clear();
    m_gapBefore.reset();
    m_logLocalSpeed = 0;
    m_wordOpen = true;
}

double FistDecoder::CharacterEnd() const {
    return std::exp(m_logDot + m_logLocalSpeed + (m_logElementGap + m_logCharacterGap) / 2);
}

// Nearer the character gap than halfway: a word gap is a long silence, and a fist that
// speeds up shortens its first word gap before anything else shows the new speed.
double FistDecoder::WordSpace() const {
    return std::exp(m_logDot + m_logCharacterGap +
                    WordSpaceAt * (m_logWordGap - m_logCharacterGap));
}

// However the learner's proportions drift, a dash stays two to five dots and each space
// clearly longer than the one below it, so that the thresholds between them stay apart.
void FistDecoder::KeepTheShapeApart() {
    m_logDash = std::clamp(m_logDash, std::log(2.0), std::log(5.0));
    m_logElementGap = std::clamp(m_logElementGap, std::log(0.5), std::log(2.0));
    m_logCharacterGap =
        std::clamp(m_logCharacterGap, m_logElementGap + std::log(1.8), std::log(8.0));
    m_logWordGap = std::clamp(m_logWordGap, m_logCharacterGap + std::log(1.5), std::log(20.0));
}

// The spaces between characters are character gaps and word gaps, in proportions of the
// learner's own: one who learned with long gaps between characters leaves them when sending.
// Their lengths, not what the decoder took them for, show the two kinds: split where the two
// sides are each the most alike, if the two are clearly apart; else they are all of one kind.
void FistDecoder::LearnTheSpacesBetweenCharacters(double gap) {
    m_spaces.push_back(std::clamp(LogOf(gap) - m_logDot, 0.0, std::log(LongestSpaceLearned)));
    if (m_spaces.size() > SpacesLearnedFrom) m_spaces.pop_front();
    std::vector<double> values(m_spaces.begin(), m_spaces.end());
    std::sort(values.begin(), values.end());
    const std::size_t count = values.size();
    std::vector<double> sums(count + 1, 0);
    std::vector<double> squares(count + 1, 0);
    for (std::size_t index = 0; index < count; ++index) {
        sums[index + 1] = sums[index] + values[index];
        squares[index + 1] = squares[index] + values[index] * values[index];
    }
    const auto spread = [&](std::size_t from, std::size_t to) {
        const double sum = sums[to] - sums[from];
        return squares[to] - squares[from] - sum * sum / static_cast<double>(to - from);
    };
    const auto mean = [&](std::size_t from, std::size_t to) {
        return (sums[to] - sums[from]) / static_cast<double>(to - from);
    };
    std::size_t split = 0;
    double least = spread(0, count);
    for (std::size_t index = 1; index < count; ++index) {
        const double within = spread(0, index) + spread(index, count);
        if (within < least) {
            least = within;
            split = index;
        }
    }
    if (split > 0 && mean(split, count) - mean(0, split) >= std::log(SpaceKindsApart)) {
        m_logCharacterGap = mean(0, split);
        m_logWordGap = mean(split, count);
    } else if (mean(0, count) < std::log(LongestCharacterGap)) {
        m_logCharacterGap = mean(0, count);
    } else {
        m_logWordGap = mean(0, count);
    }
    KeepTheShapeApart();
}

bool FistDecoder::TryToLearnTheDot(bool finishing) {
    std::vector<double> lengths;
    bool down = false;
    TimePoint last{};
    bool started = false;
    bool marked = false;
    for (const KeyEvent& event : m_opening) {
        if (event.Down == down) continue;
        if (started) lengths.push_back(Seconds(event.At - last));
        marked = marked || !event.Down;
        started = true;
        down = event.Down;
        last = event.At;
    }
    if (!marked) return false;
    const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
    const double floor = std::max(*shortest, 1e-4);
    if (!finishing && *longest < OpeningSpan * floor) return false;
    double logSum = 0;
    int count = 0;
    for (const double length : lengths) {
        if (length > DotCluster * floor) continue;
        logSum += LogOf(length);
        ++count;
    }
    m_logDot = logSum / count;
    m_known = true;
    return true;
}

}  // namespace keying
