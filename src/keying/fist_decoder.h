#pragma once

#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "keying/key_event.h"

namespace keying {

enum class ElementKind { Dot, Dash, ElementGap, CharacterGap, WordGap };

// One mark or space of the learner's, as the decoder took it: its length, and the learner's
// own dot at the time, so that a fist that speeds up is measured against itself.
struct Element {
    ElementKind Kind;
    std::chrono::nanoseconds Length;
    std::chrono::nanoseconds Dot;
    double Dots() const {
        return static_cast<double>(Length.count()) / static_cast<double>(Dot.count());
    }
};

struct DecodedCharacter {
    char Character;       // ' ' for a word space, UnknownCharacter for a pattern that is none
    std::string Pattern;  // as keyed, '.' a dot and '-' a dash; empty for a word space
    TimePoint At;         // when it became clear
};

// Reads the learner's fist from the key events alone, never from a speed setting. It keeps an
// estimate of the dot and of the fist's own proportions: the dash and the three spaces, each
// against the dot. A character is read when its gap is clear, all its marks and gaps together
// at one speed, the speed that explains them best near the estimate, so that a fist that
// changes speed is followed from the first character. Until the first marks and spaces show
// what a dot is, what they spell is held back, and told at once when they do.
class FistDecoder {
public:
    static constexpr char UnknownCharacter = '*';

    // Key events in the order of their times.
    void Take(const KeyEvent& event);
    // The text that has become clear by `now`, each character once: ' ' is a word space.
    std::string Advance(TimePoint now);
    // When the silence now running becomes a character's end or a word space, if no key comes.
    std::optional<TimePoint> NextDecision() const;
    // The sending is over: the character still open is read as it is.
    std::string Finish();

    const std::vector<DecodedCharacter>& Characters() const { return m_characters; }
    // The marks and spaces read so far, in order; the silence after the last is not one.
    const std::vector<Element>& Elements() const { return m_elements; }
    // The dot the decoder now takes the learner's speed to be; nothing until it knows.
    std::optional<std::chrono::nanoseconds> Dot() const;

private:
    struct Reading;

    void TakeLive(const KeyEvent& event);
    void DecideUntil(TimePoint now);
    void ReadCharacter(TimePoint at);
    bool TryToLearnTheDot(bool finishing);
    Reading Read() const;
    void KeepTheShapeApart();
    void LearnTheSpacesBetweenCharacters(double gap);
    double CharacterEnd() const;
    double WordSpace() const;

    // The opening, held back until the dot is known.
    std::vector<KeyEvent> m_opening;
    bool m_known = false;

    // The dot in seconds and the proportions in dots, each as its natural logarithm.
    double m_logDot = 0;
    double m_logDash = std::log(3.0);
    double m_logElementGap = 0;
    double m_logCharacterGap = std::log(3.0);
    double m_logWordGap = std::log(7.0);
    double m_logLocalSpeed = 0;  // the open character's own speed against the estimate

    bool m_down = false;
    TimePoint m_lastChange{};
    std::vector<double> m_marks;  // of the open character
    std::vector<double> m_gaps;   // between its marks
    std::optional<Element> m_gapBefore;
    std::deque<double> m_spaces;  // between characters, in logs of dots
    bool m_wordOpen = false;      // a character since the last word space
    bool m_started = false;       // a key has gone down

    std::string m_text;  // decided, not yet handed out
    std::vector<DecodedCharacter> m_characters;
    std::vector<Element> m_elements;
};

}  // namespace keying
