#include "devices/real_device.h"

#include "audio/audio_output.h"
#include "console/console.h"
#include "console/time_of_day.h"
#include "devices/terminal.h"

namespace devices {

using console::TimePoint;

// The live output plays at the rate a render takes unless told otherwise, so that a render at
// its defaults is the trainer's recording.
static_assert(audio::OutputSampleRate == console::SoundSettings{}.Rate);

RealDevice::RealDevice(Terminal& terminal, audio::AudioOutput& output,
                       const console::SoundSettings& sound)
    : m_terminal(terminal),
      m_output(output),
      m_sound(sound),
      m_tones(output.Queue(), console::CurrentWaiter(), console::TickSeconds(sound)) {
    if (sound.Volume != console::SoundSettings{}.Volume) {
        output.Queue().SetVolume(console::Level(sound));
    }
}

TimePoint RealDevice::Now() { return console::Clock::now(); }

float RealDevice::SecondsSinceMidnight() {
    return console::SecondsSinceMidnightAt(std::chrono::system_clock::now());
}

void RealDevice::Present(const console::Screen& screen) {
    m_terminal.Present(screen);
    if (!m_outputBegun) {
        m_outputBegun = true;
        m_output.Begin();
    }
}

std::string RealDevice::ReadKey() { return m_terminal.ReadKey(); }

void RealDevice::Wait(TimePoint deadline, console::WaitReason) { m_terminal.Wait(deadline); }

void RealDevice::WaitForData(int descriptor, TimePoint deadline) {
    m_terminal.Wait(deadline, descriptor);
}

void RealDevice::Bell() { m_terminal.Bell(); }

int RealDevice::PendingSignal() { return m_terminal.PendingSignal(); }

}  // namespace devices
