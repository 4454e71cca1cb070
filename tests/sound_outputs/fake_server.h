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
#include "sound_outputs/server_link.h"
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
    bool Gone = false;  // killed: a stream cannot be opened on it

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
        if (Gone) return false;
        m_open = true;
        m_ready = false;
        return true;
    }
    // The server's time moves on to now: it plays what it holds meanwhile and answers a stream
    // being opened. True when it asks the stream for frames.
    bool Step(console::TimePoint now) {
        const auto played = static_cast<std::size_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_lastStep).count() *
            audio::OutputSampleRate / 1'000'000'000);
        m_lastStep = now;
        if (!m_open || Stalled || Gone) return false;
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
// each step of the server and for each note (as the doorbell would), and its hold on the server
// tries a server that went away again when that is due, as the device's loop does.
struct FakeDevice final : audio::LiveDevice {
    FakeDevice(audio::ToneQueue& queue, audio::DeviceFallback& fallback, bool& closed)
        : Feeder(queue, fallback, Server, ServerBufferFrames),
          Link(fallback, Feeder),
          Closed(closed) {}
    ~FakeDevice() override { Closed = true; }
    void Step(console::TimePoint now) {
        if (const auto due = Link.RetryDue(); due && *due <= now) {
            Link.Trying();
            if (Server.Gone) {
                Link.Lost(now);
            } else {
                Link.Restored();
            }
        }
        Feeder.Serve(now, Link.Up() && Server.Step(now));
    }
    // The server is killed: its connection reports it at once.
    void KillServer(console::TimePoint now) {
        Server.Gone = true;
        Link.Lost(now);
    }

    FakeServer Server;
    audio::StreamFeeder Feeder;
    audio::ServerLink Link;
    bool& Closed;
};

}  // namespace testing_support
