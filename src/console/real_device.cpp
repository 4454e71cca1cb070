#include "console/real_device.h"

#include "console/audio_output.h"
#include "console/terminal.h"
#include "console/time_of_day.h"

namespace console {

TimePoint RealDevice::Now() { return Clock::now(); }

float RealDevice::SecondsSinceMidnight() {
    return SecondsSinceMidnightAt(std::chrono::system_clock::now());
}

void RealDevice::Present(const Screen& screen) { m_terminal.Present(screen); }

std::string RealDevice::ReadKey() { return m_terminal.ReadKey(); }

void RealDevice::Wait(TimePoint deadline, WaitReason) { m_terminal.Wait(deadline); }

void RealDevice::Bell() { m_terminal.Bell(); }

ToneQueue& RealDevice::Tones() { return m_audio.Queue(); }

int RealDevice::PendingSignal() { return m_terminal.PendingSignal(); }

}  // namespace console
