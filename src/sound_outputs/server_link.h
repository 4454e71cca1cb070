#pragma once

#include <chrono>
#include <optional>

#include "console/waiter.h"

namespace audio {

using console::TimePoint;

class DeviceFallback;
class StreamFeeder;

// The libpulse device's hold on its sound server. A server that goes away (killed, or restarted
// when a headset is switched or a session is restored) is tried again every RetryEvery until it
// answers; meanwhile the queue is the clock-paced player's, so the program keeps its pace. Once
// a new connection is ready the device takes the queue back at the next silence, on a new
// stream. The libpulse thread's alone.
class ServerLink {
public:
    static constexpr auto RetryEvery = std::chrono::seconds(1);

    ServerLink(DeviceFallback& fallback, StreamFeeder& feeder)
        : m_fallback(fallback), m_feeder(feeder) {}
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    // The connection failed, or an attempt to make one did.
    void Lost(TimePoint now) noexcept;
    // An attempt is under way.
    void Trying() noexcept { m_state = State::Trying; }
    // The attempt's connection is ready: the device plays again.
    void Restored() noexcept;

    bool Up() const noexcept { return m_state == State::Up; }
    // When to try again; empty while the server is there or an attempt is under way.
    std::optional<TimePoint> RetryDue() const noexcept;

private:
    enum class State { Up, Down, Trying };

    DeviceFallback& m_fallback;
    StreamFeeder& m_feeder;
    State m_state = State::Up;
    TimePoint m_retryAt{};
};

}  // namespace audio
