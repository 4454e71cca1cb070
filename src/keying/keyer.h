#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "keying/key_event.h"

namespace keying {

// straight: the key is down while any input is down, the paddles too (a key on the dit line
// of a serial port is a straight key). The iambic keyers make the elements from the paddles
// and ignore the straight key: a dit of one dot or a dah of three, each followed by a one-dot
// gap, and the two alternate while both paddles are held. Each paddle has a memory: pressed
// while an element is sent (its mark or the gap after it), it gets its element next even when
// let go at once. iambic-a stops after the element in progress once both paddles are up;
// iambic-b then sends one element more, the other one, when both paddles were held at some
// moment of the element in progress.
enum class KeyerMode { Straight, IambicA, IambicB };

// Works on the times it is given, not on a clock of its own: the caller hands it each input
// change as it comes and asks for the key events due by now, so the same keyer runs on the
// sound's clock and on a test's virtual one. Element times come from the start of a run of
// elements, counted in dots, so that a long squeeze does not drift.
class Keyer {
public:
    Keyer(KeyerMode mode, double wordsPerMinute);

    // Changes come in the order of their times; one dated before a change already taken
    // counts as coming with it.
    void Take(const InputChange& change);
    // The key events due by `now`, each once, in order.
    std::vector<KeyEvent> Advance(TimePoint now);
    // When the next key event is due, or the keyer next decides, if nothing else comes.
    std::optional<TimePoint> NextChange() const;
    std::chrono::nanoseconds Dot() const { return Units(1); }

private:
    enum class Element { Dit, Dah };
    static constexpr int Paddles = 2;

    void RunUntil(TimePoint time);
    void TakeStraight(const InputChange& change);
    void TakePaddle(Element paddle, bool down);
    std::optional<Element> NextElement() const;
    void Start(Element element);
    std::chrono::nanoseconds Units(std::int64_t dots) const;
    TimePoint UnitTime(std::int64_t dots) const { return m_runStart + Units(dots); }

    KeyerMode m_mode;
    double m_nanosecondsPerDot;
    TimePoint m_now{};
    std::deque<KeyEvent> m_due;

    int m_straightDown = 0;  // the inputs that hold the straight key down, a bit each

    bool m_held[Paddles] = {false, false};
    bool m_memory[Paddles] = {false, false};
    bool m_squeezed = false;  // both paddles held at some moment of the element being sent
    bool m_sending = false;
    Element m_element = Element::Dit;
    TimePoint m_runStart{};
    std::int64_t m_elementEnd = 0;  // in dots from m_runStart, after the gap that follows it
};

}  // namespace keying
