#include "sound_outputs/device_fallback.h"

#include "audio/tone_queue.h"

namespace audio {

namespace {
// A look this late means the watcher itself was held up, so the time between says nothing
// about the device.
constexpr auto LateLook = 3 * DeviceFallback::LookEvery;
}  // namespace

bool DeviceFallback::BeginRender(bool deviceAsked) noexcept {
    m_rendering.store(true);
    if (!m_takenOver.load()) return true;
    if (deviceAsked) m_askedWhileTakenOver.store(true);
    // A watcher that looked just now saw the mark, and waits for it to go as for a render's end.
    EndRender();
    return false;
}

void DeviceFallback::EndRender() noexcept {
    m_rendering.store(false);
    if (m_renderEnded != nullptr && m_takenOver.load()) m_renderEnded->Wake();
}

void DeviceFallback::DeviceStopped() noexcept { m_deviceStopped.store(true); }

void DeviceFallback::DeviceRestarted() noexcept {
    m_askedWhileTakenOver.store(false);
    m_deviceStopped.store(false);
}

void DeviceFallback::WorkCame(TimePoint now) noexcept {
    m_framesSeen = m_queue.FramesConsumed();
    m_progressSeen = now;
    m_lastLook = now;  // the first look after it is on time
    m_starting = !m_takenOver.load();
}

DeviceFallback::Turn DeviceFallback::Look(TimePoint now) noexcept {
    const std::int64_t frames = m_queue.FramesConsumed();
    const bool fresh = !m_lastLook || now - *m_lastLook > LateLook;
    m_lastLook = now;
    if (m_takenOver.load()) {
        if (m_deviceStopped.load() || !m_askedWhileTakenOver.exchange(false)) return Turn::None;
        return Turn::DeviceBack;
    }
    if (frames != m_framesSeen || !m_queue.HasWork()) m_starting = false;
    if (fresh || frames != m_framesSeen || !m_queue.HasWork()) {
        m_framesSeen = frames;
        m_progressSeen = now;
    }
    const auto limit = m_starting ? StartLimit : StallLimit;
    if (m_deviceStopped.load() || now - m_progressSeen >= limit) {
        m_behind = m_starting ? now - m_progressSeen : console::Clock::duration::zero();
        m_starting = false;
        m_askedWhileTakenOver.store(false);
        m_takenOver.store(true);
        return Turn::TakeOver;
    }
    return Turn::None;
}

void DeviceFallback::HandBack(TimePoint now) noexcept {
    // The device gets the whole limit again from here.
    m_framesSeen = m_queue.FramesConsumed();
    m_progressSeen = now;
    m_lastLook = now;
    m_takenOver.store(false);
}

bool DeviceFallback::Owned() const noexcept { return m_takenOver.load() && !m_rendering.load(); }

}  // namespace audio
