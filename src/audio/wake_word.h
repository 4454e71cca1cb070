#pragma once

#include <atomic>
#include <cstdint>

#include "console/waiter.h"

namespace audio {

using console::TimePoint;

inline constexpr TimePoint NoDeadline = TimePoint::max();

// A count of wakes that a thread of the sound sleeps on. Wake moves the count on and ends every
// sleep on it; a sleep lasts only while the count is still the one its sleeper read, so a wake
// that comes after the read and before the sleep ends it at once. Wake is lock-free and
// allocates nothing: any thread may call it, a sound library's callback among them.
class WakeWord {
public:
    WakeWord() = default;
    WakeWord(const WakeWord&) = delete;
    WakeWord& operator=(const WakeWord&) = delete;

    std::uint32_t Count() const noexcept { return m_count.load(std::memory_order_acquire); }
    void Wake() const noexcept;
    // While the count is seen, and until the deadline on the steady clock at most; may return
    // early, so the sleeper checks again what it waits for.
    void SleepWhile(std::uint32_t seen, TimePoint deadline) const noexcept;

private:
    mutable std::atomic<std::uint32_t> m_count{0};
};

// What the sound's threads keep their pace and their deadlines by, and how they sleep: the
// system's steady clock, or a test's virtual one, which its own sleepers wait on.
class SoundClock {
public:
    virtual TimePoint Now() const = 0;
    // Sleeps while the word's count is seen, until the deadline at most; may return early.
    virtual void Sleep(const WakeWord& word, std::uint32_t seen, TimePoint deadline) const = 0;

protected:
    ~SoundClock() = default;
};

const SoundClock& SystemClock();

// The sound's one way to wait: until done() holds (true) or the deadline passes (false). The
// count is read before done() is asked, so a wake in between is never lost; every wake asks
// done() again.
template <class Done>
bool AwaitUntil(const SoundClock& clock, const WakeWord& word, TimePoint deadline, Done&& done) {
    for (;;) {
        const std::uint32_t seen = word.Count();
        if (done()) return true;
        if (clock.Now() >= deadline) return false;
        clock.Sleep(word, seen, deadline);
    }
}

}  // namespace audio
