#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace audio {

class ToneQueue;

// The thread of an output paced by the clock, for the output's whole life. It starts with the
// signals blocked, so that they reach the program thread; it runs body until the stop, which
// body checks between its sleeps. Stopping ends the sound with a flush, sets the stop, wakes
// the queue so that a sleep ends at once, and joins; safe to do twice.
class PacedThread {
public:
    using Body = std::function<void(const std::atomic<bool>& stop)>;

    PacedThread(ToneQueue& queue, Body body);
    ~PacedThread() { Stop(); }
    PacedThread(const PacedThread&) = delete;
    PacedThread& operator=(const PacedThread&) = delete;

    void Stop() noexcept;

private:
    ToneQueue& m_queue;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace audio
