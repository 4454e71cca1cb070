#include "audio/wake_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <ctime>

namespace audio {

namespace {

// The futex is the count's own word: the kernel puts the sleeper to sleep only while the word
// still holds what it read, which is what makes the read-check-sleep order safe.
long Futex(const std::atomic<std::uint32_t>& word, int operation, std::uint32_t value,
           const timespec* deadline) noexcept {
    return ::syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), operation, value,
                     deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
}

class SteadyClock final : public SoundClock {
public:
    TimePoint Now() const override { return console::Clock::now(); }
    void Sleep(const WakeWord& word, std::uint32_t seen, TimePoint deadline) const override {
        word.SleepWhile(seen, deadline);
    }
};

}  // namespace

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

void WakeWord::Wake() const noexcept {
    m_count.fetch_add(1, std::memory_order_release);
    Futex(m_count, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
}

// The steady clock is CLOCK_MONOTONIC, the clock of an absolute FUTEX_WAIT_BITSET deadline.
void WakeWord::SleepWhile(std::uint32_t seen, TimePoint deadline) const noexcept {
    if (deadline == NoDeadline) {
        Futex(m_count, FUTEX_WAIT_BITSET_PRIVATE, seen, nullptr);
        return;
    }
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    if (since.count() <= 0) return;
    const timespec until{static_cast<std::time_t>(since.count() / 1'000'000'000),
                         static_cast<long>(since.count() % 1'000'000'000)};
    Futex(m_count, FUTEX_WAIT_BITSET_PRIVATE, seen, &until);
}

const SoundClock& SystemClock() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace audio
