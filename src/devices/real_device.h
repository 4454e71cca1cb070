#pragma once

#include "audio/tone.h"
#include "console/device.h"
#include "console/sound_settings.h"

namespace audio {
class AudioOutput;
}

namespace devices {

class Terminal;

// The terminal, the sound output and the system clocks, as the program's device. The output
// begins (opens its device) once the first screen is shown, so that showing it never waits.
class RealDevice final : public console::Device {
public:
    // Without the sound options nothing of the output's sound is touched.
    RealDevice(Terminal& terminal, audio::AudioOutput& output, const console::SoundSettings& sound);

    console::TimePoint Now() override;
    float SecondsSinceMidnight() override;
    void Present(const console::Screen& screen) override;
    std::string ReadKey() override;
    void Wait(console::TimePoint deadline, console::WaitReason reason) override;
    void WaitForData(int descriptor, console::TimePoint deadline) override;
    void Bell() override;
    console::TonePlayer& Tones() override { return m_tones; }
    const console::SoundSettings& Sound() const override { return m_sound; }
    int PendingSignal() override;

private:
    void StopIfAsked();

    Terminal& m_terminal;
    audio::AudioOutput& m_output;
    bool m_outputBegun = false;
    console::SoundSettings m_sound;
    audio::ToneService m_tones;
};

}  // namespace devices
