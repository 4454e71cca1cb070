#include "sound_outputs/server_link.h"

#include "console/trace.h"
#include "sound_outputs/device_fallback.h"
#include "sound_outputs/stream_feeder.h"

namespace audio {

void ServerLink::Lost(TimePoint now) noexcept {
    if (m_state == State::Up) {
        console::trace::AudioEvent("server-lost");
        m_fallback.DeviceStopped();
        m_feeder.StreamLost();
    }
    m_state = State::Down;
    m_retryAt = now + RetryEvery;
}

void ServerLink::Restored() noexcept {
    if (m_state == State::Up) return;
    m_state = State::Up;
    console::trace::AudioEvent("server-back");
    m_feeder.StreamLost();  // the next note opens a stream on the new connection
    m_fallback.DeviceRestarted();
    m_fallback.DeviceReady();
}

std::optional<TimePoint> ServerLink::RetryDue() const noexcept {
    if (m_state != State::Down) return std::nullopt;
    return m_retryAt;
}

}  // namespace audio
