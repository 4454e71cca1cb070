#include "keying/keyer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace keying {

namespace {

constexpr double NanosecondsPerDotAtOneWpm = 1.2e9;  // PARIS: 50 dots a word
constexpr std::int64_t DitDots = 1;
constexpr std::int64_t DahDots = 3;
constexpr std::int64_t GapDots = 1;

}  // namespace

Keyer::Keyer(KeyerMode mode, double wordsPerMinute)
    : m_mode(mode), m_nanosecondsPerDot(NanosecondsPerDotAtOneWpm / wordsPerMinute) {
    assert(wordsPerMinute > 0);  // the options refuse any other speed
}

std::chrono::nanoseconds Keyer::Units(std::int64_t dots) const {
    return std::chrono::nanoseconds(std::llround(static_cast<double>(dots) * m_nanosecondsPerDot));
}

void Keyer::Take(const InputChange& change) {
    RunUntil(change.At);
    if (m_mode == KeyerMode::Straight) {
        TakeStraight(change);
    } else if (change.Input != KeyInput::Straight) {
        TakePaddle(change.Input == KeyInput::Dit ? Element::Dit : Element::Dah, change.Down);
    }
}

std::vector<KeyEvent> Keyer::Advance(TimePoint now) {
    RunUntil(now);
    std::vector<KeyEvent> events;
    while (!m_due.empty() && m_due.front().At <= now) {
        events.push_back(m_due.front());
        m_due.pop_front();
    }
    return events;
}

std::optional<TimePoint> Keyer::NextChange() const {
    if (!m_due.empty()) return m_due.front().At;
    if (m_sending) return UnitTime(m_elementEnd);
    return std::nullopt;
}

// Every element decided on up to `time`, each at the end of the gap after the one before.
void Keyer::RunUntil(TimePoint time) {
    while (m_sending && UnitTime(m_elementEnd) <= time) {
        m_now = UnitTime(m_elementEnd);
        const std::optional<Element> next = NextElement();
        if (next) {
            Start(*next);
        } else {
            m_sending = false;
        }
    }
    m_now = std::max(m_now, time);
}

void Keyer::TakeStraight(const InputChange& change) {
    const bool wasDown = m_straightDown > 0;
    const int input = static_cast<int>(change.Input);
    // Each input counts once, so a press reported twice, or a release of a key that was down
    // before the session began, cannot leave the key stuck.
    const int bit = 1 << input;
    m_straightDown = change.Down ? (m_straightDown | bit) : (m_straightDown & ~bit);
    const bool down = m_straightDown > 0;
    if (down != wasDown) m_due.push_back({down, m_now});
}

void Keyer::TakePaddle(Element paddle, bool down) {
    const auto index = static_cast<std::size_t>(paddle);
    m_held[index] = down;
    if (!down) return;
    if (m_sending) {
        m_memory[index] = true;
    } else {
        Start(paddle);
    }
    if (m_held[0] && m_held[1]) m_squeezed = true;
}

std::optional<Keyer::Element> Keyer::NextElement() const {
    const Element same = m_element;
    const Element other = same == Element::Dit ? Element::Dah : Element::Dit;
    const auto held = [&](Element element) {
        const auto index = static_cast<std::size_t>(element);
        return m_memory[index] || m_held[index];
    };
    if (held(other)) return other;
    if (held(same)) return same;
    if (m_mode == KeyerMode::IambicB && m_squeezed) return other;
    return std::nullopt;
}

void Keyer::Start(Element element) {
    std::int64_t start = m_elementEnd;
    if (!m_sending) {
        m_runStart = m_now;
        start = 0;
    }
    const std::int64_t mark = element == Element::Dit ? DitDots : DahDots;
    m_due.push_back({true, UnitTime(start)});
    m_due.push_back({false, UnitTime(start + mark)});
    m_elementEnd = start + mark + GapDots;
    m_element = element;
    m_sending = true;
    m_memory[static_cast<std::size_t>(element)] = false;
    m_squeezed = m_held[0] && m_held[1];
}

}  // namespace keying
