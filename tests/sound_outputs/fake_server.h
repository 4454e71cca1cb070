#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <span>
#include <vector>

#include "audio/audio_output.h"
#include "audio/tone_queue.h"
#include "console/waiter.h"
#include "sound_outputs/device_fallback.h"
#include "sound_outputs/live_output.h"
#include "sound_outputs/stream_feeder.h"

namespace testing_support {

inline constexpr std::size_t ServerBufferFrames = audio::OutputSampleRate / 25;  // libpulse's 40 ms
inline constexpr auto ServerStep = std::chrono::milliseconds(5);  // how often the server asks

// A sound server's end of a playback stream: it holds what was written up to its buffer and
// plays it at the clock's pace; a stream opened again has room once the server has answered,
// at its next step; a stalled server takes nothing and asks for nothing.
class FakeServer final : public audio::PlaybackStream {
public:
    std::vector<float> Heard;  // what was written, in order: what the server plays
    bool Stalled = false;

    std::size_t Writable() override {
        return m_ready && !Stalled ? ServerBufferFrames - m_held : 0;
    }
    bool Write(std::span<const float> frames) override {
        Heard.insert(Heard.end(), frames.begin(), frames.end());
        m_held += frames.size();
        return true;
    }
    bool Pause() override {
        m_open = m_ready = false;
        m_held = 0;
        return true;
    }
    bool Resume() override {
        m_open = true;
        return true;
    }
    // The server's time moves on to now: it plays what it holds meanwhile and answers a stream
    // being opened. True when it asks the stream for frames.
    bool Step(console::TimePoint now) {
        const auto played = static_cast<std::size_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_lastStep).count() *
            audio::OutputSampleRate / 1'000'000'000);
        m_lastStep = now;
        if (!m_open || Stalled) return false;
        m_ready = true;
        m_held -= std::min(m_held, played);
        return true;
    }

private:
    bool m_open = false;
    bool m_ready = false;
    std::size_t m_held = 0;
    console::TimePoint m_lastStep{};
};

// The libpulse device with the server faked: its feeder is served on the test's thread, at
// each step of the server and for each note (as the doorbell would).
struct FakeDevice final : audio::LiveDevice {
    FakeDevice(audio::ToneQueue& queue, audio::DeviceFallback& fallback, bool& closed)
        : Feeder(queue, fallback, Server, ServerBufferFrames), Closed(closed) {}
    ~FakeDevice() override { Closed = true; }
    void Step(console::TimePoint now) { Feeder.Serve(now, Server.Step(now)); }

    FakeServer Server;
    audio::StreamFeeder Feeder;
    bool& Closed;
};

}  // namespace testing_support
