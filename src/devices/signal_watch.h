#pragma once

namespace devices {

// Turns SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH and SIGCONT into flags and a wake-up on a
// pipe, so the program thread notices them in its waits. The handlers only set a sig_atomic_t and
// write one byte. SIGQUIT (Ctrl-\) ends the program like the others, the terminal restored:
// left to its default, it would leave the terminal raw for a parent that does not mend it.
class SignalWatch {
public:
    // With stops, SIGTSTP (Ctrl-Z) is a flag too, so that the program can end its tone before
    // it stops itself; without, it keeps its default.
    enum class Stops { Default, Taken };
    explicit SignalWatch(Stops stops = Stops::Default);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int WakeDescriptor() const;
    void DrainWakeUps() const;
    int TerminatingSignal() const;  // 0 when none arrived
    bool TakeResize() const;
    bool TakeContinued() const;    // the program was stopped, and now goes on
    bool TakeStopRequest() const;  // Ctrl-Z, when stops are taken
};

}  // namespace devices
