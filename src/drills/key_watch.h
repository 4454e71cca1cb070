#pragma once

#include <functional>
#include <string>

#include "console/waiter.h"

namespace drills {

// While a drill sends, the sender blocks on the tone queue between its steps, so keys could be
// read only once it is done. For the life of this object every step boundary also hands each
// key typed so far to the taker, with the time it was taken in, so that the screen follows the
// typing within an element. The taker may write to the screen; keys it takes there are handed
// to it at the next boundary, never in the middle of its own writing.
class ScopedKeyWatch {
public:
    using Taker = std::function<void(const std::string& key, console::TimePoint at)>;
    explicit ScopedKeyWatch(Taker taker);
    ~ScopedKeyWatch();
    ScopedKeyWatch(const ScopedKeyWatch&) = delete;
    ScopedKeyWatch& operator=(const ScopedKeyWatch&) = delete;

private:
    Taker m_taker;
};

// The next key, with the time it was taken in; an empty key once the deadline has passed.
// May not return: acts on F9/F10 while it waits.
struct TimedKey {
    std::string Key;
    console::TimePoint At;
};
TimedKey KeyBefore(console::TimePoint deadline);

// Waits until the time, forgetting every key typed meanwhile: keys typed while a drill rests
// between its items answer nothing. May not return: acts on F9/F10 while it waits.
void RestUntil(console::TimePoint until);

// Stamps in the trace, when one is written, where the sound a drill has just queued ends, on
// the trace's own clock: for a measurement that answers once it has been heard.
void MarkSoundEnd(console::TimePoint end);

}  // namespace drills
