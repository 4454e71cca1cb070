#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/wake_word.h"

namespace testing_support {

// Virtual time for the sound's own threads. They sleep on their wake words as they would on the
// system clock, and the test moves time on: every sleeper whose deadline has come is woken
// then. Settled waits until the threads have done all they can at the present time, so that
// what the test looks at next does not depend on how the machine scheduled them.
class VirtualSoundClock final : public audio::SoundClock {
public:
    audio::TimePoint Now() const override {
        const std::lock_guard lock(m_mutex);
        return m_now;
    }

    void Sleep(const audio::WakeWord& word, std::uint32_t seen,
               audio::TimePoint deadline) const override {
        Sleeper sleeper{&word, seen, deadline};
        {
            const std::lock_guard lock(m_mutex);
            ++m_sleeps;
            if (deadline <= m_now) return;
            m_sleepers.push_back(&sleeper);
            m_changed.notify_all();
        }
        // A move of time wakes the word, so this sleep cannot miss it.
        word.SleepWhile(seen, audio::NoDeadline);
        const std::lock_guard lock(m_mutex);
        std::erase(m_sleepers, &sleeper);
        m_changed.notify_all();
    }

    void AdvanceTo(audio::TimePoint when) {
        const std::lock_guard lock(m_mutex);
        m_now = std::max(m_now, when);
        for (const Sleeper* sleeper : m_sleepers) {
            if (sleeper->Deadline <= m_now) sleeper->Word->Wake();
        }
    }
    void AdvanceBy(std::chrono::nanoseconds time) { AdvanceTo(Now() + time); }

    // True once exactly `threads` threads sleep with nothing due to wake them; false when that
    // takes longer than a generous bound in real time (a thread that never settles).
    bool Settled(int threads) const { return SettledWhere(threads, false); }
    // The same, and they all sleep without a deadline: nothing to do until someone wakes them.
    bool Idle(int threads) const { return SettledWhere(threads, true); }
    // How many times a thread has gone to sleep: each one is a wake-up of the machine.
    long long Sleeps() const {
        const std::lock_guard lock(m_mutex);
        return m_sleeps;
    }

private:
    bool SettledWhere(int threads, bool withoutDeadline) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            return static_cast<int>(m_sleepers.size()) == threads &&
                   std::all_of(m_sleepers.begin(), m_sleepers.end(), [&](const Sleeper* sleeper) {
                       return sleeper->Word->Count() == sleeper->Seen &&
                              sleeper->Deadline > m_now &&
                              (!withoutDeadline || sleeper->Deadline == audio::NoDeadline);
                   });
        });
    }

    struct Sleeper {
        const audio::WakeWord* Word;
        std::uint32_t Seen;
        audio::TimePoint Deadline;
    };

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::vector<const Sleeper*> m_sleepers;
    mutable long long m_sleeps = 0;
    audio::TimePoint m_now{};
};

}  // namespace testing_support
