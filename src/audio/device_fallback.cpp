#include "audio/device_fallback.h"

#include "audio/tone_queue.h"

namespace audio {

namespace {
// A look this late means the watcher itself was held up, so the time between says nothing
// about the device.
constexpr auto LateLook = 3 * DeviceFallback::LookEvery;
}  // namespace

bool DeviceFallback::BeginRender() noexcept {
    m_rendering.store(true);
    if (!m_takenOver.load()) return true;
    m_rendering.store(false);
    return false;
}

void DeviceFallback::EndRender() noexcept { m_rendering.store(false); }

void DeviceFallback::DeviceStopped() noexcept { m_deviceStopped.store(true); }

bool DeviceFallback::Look(TimePoint now) noexcept {
    if (m_takenOver.load()) return true;
    const std::int64_t frames = m_queue.FramesConsumed();
    const bool late = m_lastLook && now - *m_lastLook > LateLook;
    if (!m_lastLook || late || frames != m_framesSeen) {
        m_framesSeen = frames;
        m_progressSeen = now;
    }
    m_lastLook = now;
    if (m_deviceStopped.load() || now - m_progressSeen >= StallLimit) {
        m_takenOver.store(true);
        return true;
    }
    return false;
}

bool DeviceFallback::Owned() const noexcept { return m_takenOver.load() && !m_rendering.load(); }

}  // namespace audio
