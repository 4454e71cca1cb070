#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

#include "keying/key_event.h"

namespace keying {

// Input changes handed from one thread that puts to one that takes, without locks: each side
// writes only its own counter, and reads the other's to see what is there or what is free.
class InputRing {
public:
    static constexpr std::size_t Capacity = 256;  // a second of a fist at 60 WPM, and more

    // Putting side. A change that finds the ring full is dropped, and that is remembered.
    void Put(const InputChange& change) noexcept {
        const std::size_t put = m_put.load(std::memory_order_relaxed);
        if (put - m_taken.load(std::memory_order_acquire) == Capacity) {
            m_overflowed.store(true, std::memory_order_relaxed);
            return;
        }
        m_slots[put % Capacity] = change;
        m_put.store(put + 1, std::memory_order_release);
    }

    // Taking side.
    std::optional<InputChange> Take() noexcept {
        const std::size_t taken = m_taken.load(std::memory_order_relaxed);
        if (taken == m_put.load(std::memory_order_acquire)) return std::nullopt;
        const InputChange change = m_slots[taken % Capacity];
        m_taken.store(taken + 1, std::memory_order_release);
        return change;
    }
    bool Pending() const noexcept {
        return m_taken.load(std::memory_order_acquire) != m_put.load(std::memory_order_acquire);
    }
    bool Overflowed() const noexcept { return m_overflowed.load(std::memory_order_relaxed); }

private:
    std::array<InputChange, Capacity> m_slots{};
    std::atomic<std::size_t> m_put{0};
    std::atomic<std::size_t> m_taken{0};
    std::atomic<bool> m_overflowed{false};
};

}  // namespace keying
