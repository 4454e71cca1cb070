#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "audio/tone.h"
#include "audio/tone_queue.h"
#include "console/device.h"
#include "console/sound_settings.h"

namespace render {

// The device a render runs on: no screen and no keys, and a clock that is the sound itself.
// Whenever the tone service waits for room, the queue is rendered up to the moment it waits
// for, so the notes come out exactly as the live output would play them, only without
// waiting for real time.
class RenderDevice final : public console::Device {
public:
    // Takes each stretch of samples as it is rendered; raises to stop the render.
    using Sink = std::function<void(std::span<const float>)>;
    // The number of a terminating signal that has arrived, or 0.
    using SignalCheck = std::function<int()>;

    // At the rate, speed, pitch and volume of the sound settings.
    RenderDevice(const console::SoundSettings& sound, Sink sink, SignalCheck pendingSignal);
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Renders every note queued so far to its end and hands the last samples over.
    void Finish();
    // Samples rendered so far.
    std::int64_t Frames() const { return m_queue.FramesConsumed(); }
    int SampleRate() const { return m_queue.SampleRate(); }

    // console::Device
    console::TimePoint Now() override;
    float SecondsSinceMidnight() override;
    void Present(const console::Screen&) override {}
    std::string ReadKey() override { return {}; }
    void Wait(console::TimePoint deadline, console::WaitReason reason) override;
    void WaitForData(int descriptor, console::TimePoint deadline) override;
    void Bell() override {}
    console::TonePlayer& Tones() override { return m_tones; }
    const console::SoundSettings& Sound() const override { return m_sound; }
    int PendingSignal() override { return m_pendingSignal ? m_pendingSignal() : 0; }

private:
    void RenderFrames(std::int64_t frames);
    void HandOver();

    console::SoundSettings m_sound;
    audio::ToneQueue m_queue;
    audio::ToneService m_tones;
    Sink m_sink;
    SignalCheck m_pendingSignal;
    std::vector<float> m_buffer;
    std::size_t m_filled = 0;
};

}  // namespace render
