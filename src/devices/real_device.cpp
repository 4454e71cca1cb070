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

std::string RealDevice::ReadKey() {
    std::string key = m_terminal.ReadKey();
    StopIfAsked();
    return key;
}

void RealDevice::Wait(TimePoint deadline, console::WaitReason) {
    m_terminal.Wait(deadline);
    StopIfAsked();
}

void RealDevice::WaitForData(int descriptor, TimePoint deadline) {
    m_terminal.Wait(deadline, descriptor);
    StopIfAsked();
}

// Ctrl-Z: the tone in flight ends with its fall before the process stops, and the rest of its
// character stays silent, so that the stop does not split what is heard.
void RealDevice::StopIfAsked() {
    if (!m_terminal.TakeStopRequest()) return;
    m_tones.EndToneForStop();
    m_terminal.StopHere();
    m_tones.GoOnAfterStop();
}

void RealDevice::Bell() { m_terminal.Bell(); }

int RealDevice::PendingSignal() { return m_terminal.PendingSignal(); }

}  // namespace devices
