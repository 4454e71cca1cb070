#pragma once

#include "console/device.h"

namespace console {

class AudioOutput;
class Terminal;

// The terminal, the sound output and the system clocks, as the program's device.
class RealDevice final : public Device {
public:
    RealDevice(Terminal& terminal, AudioOutput& audio) : m_terminal(terminal), m_audio(audio) {}

    TimePoint Now() override;
    float SecondsSinceMidnight() override;
    void Present(const Screen& screen) override;
    std::string ReadKey() override;
    void Wait(TimePoint deadline, WaitReason reason) override;
    void Bell() override;
    ToneQueue& Tones() override;
    int PendingSignal() override;

private:
    Terminal& m_terminal;
    AudioOutput& m_audio;
};

}  // namespace console
