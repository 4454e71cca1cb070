#pragma once

namespace devices {

// Turns SIGINT, SIGTERM, SIGHUP and SIGWINCH into flags and a wake-up on a pipe, so the
// program thread notices them in its waits. The handlers only set a sig_atomic_t and write
// one byte.
class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int WakeDescriptor() const;
    void DrainWakeUps() const;
    int TerminatingSignal() const;  // 0 when none arrived
    bool TakeResize() const;
};

}  // namespace devices
