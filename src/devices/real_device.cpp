#include "devices/real_device.h"

#include "console/console.h"
#include "console/time_of_day.h"
#include "devices/terminal.h"

namespace devices {

using console::TimePoint;

RealDevice::RealDevice(Terminal& terminal, audio::ToneQueue& tones,
                       std::optional<double> tickSeconds)
    : m_terminal(terminal), m_tones(tones, console::CurrentWaiter(), tickSeconds) {}

TimePoint RealDevice::Now() { return console::Clock::now(); }

float RealDevice::SecondsSinceMidnight() {
    return console::SecondsSinceMidnightAt(std::chrono::system_clock::now());
}

void RealDevice::Present(const console::Screen& screen) { m_terminal.Present(screen); }

std::string RealDevice::ReadKey() { return m_terminal.ReadKey(); }

void RealDevice::Wait(TimePoint deadline, console::WaitReason) { m_terminal.Wait(deadline); }

void RealDevice::WaitForData(int descriptor, TimePoint deadline) {
    m_terminal.Wait(deadline, descriptor);
}

void RealDevice::Bell() { m_terminal.Bell(); }

int RealDevice::PendingSignal() { return m_terminal.PendingSignal(); }

}  // namespace devices
