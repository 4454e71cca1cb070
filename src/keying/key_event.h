#pragma once

#include "console/waiter.h"

namespace keying {

using console::TimePoint;

// What the learner works: the straight key or one of the two paddles. The keyer decides what
// each means; the sources only say which one moved.
enum class KeyInput { Straight, Dit, Dah };

// One input going down (pressed, closed) or up, at the time the source saw it.
struct InputChange {
    KeyInput Input;
    bool Down;
    TimePoint At;
    friend bool operator==(const InputChange&, const InputChange&) = default;
};

// The keyer's output, which the sidetone plays and the decoder reads: the key down or up.
struct KeyEvent {
    bool Down;
    TimePoint At;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

}  // namespace keying
