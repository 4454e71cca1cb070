#pragma once

#include <atomic>
#include <csignal>
#include <string>

#include <pthread.h>

#include "console/descriptor.h"

namespace keying {

namespace modem_line {
inline constexpr unsigned Cts = 1;  // the straight key, or the dit paddle
inline constexpr unsigned Dsr = 2;  // the dah paddle
}  // namespace modem_line

// The device of a key source is gone (a USB adapter pulled out): the session ends on it.
struct KeySourceGone {
    std::string Reason;
};

// The control lines of a serial port, as a key needs them. RaisePower is called once, before
// the serial key's watcher starts; Read and AwaitChange only by the watcher; Interrupt by the
// thread that stops it.
class ModemLines {
public:
    virtual ~ModemLines() = default;
    // DTR and RTS up, to power the key circuit.
    virtual void RaisePower() = 0;
    // The input lines that are up now, as bits of modem_line. Throws KeySourceGone.
    virtual unsigned Read() = 0;
    // Returns when CTS or DSR has changed, or early when interrupted, or for no reason at
    // all: the caller reads the lines again either way. Throws KeySourceGone.
    virtual void AwaitChange() = 0;
    // Makes a wait in AwaitChange return. A call that comes just before the wait begins may
    // be lost: whoever stops the watcher calls it again until the watcher has ended.
    virtual void Interrupt() noexcept = 0;
};

// A real serial port. TIOCMIWAIT has no time limit and no descriptor to poll, so a wait is
// ended by a signal of no effect, WakeSignal, sent to the waiting thread: the ioctl then fails
// with EINTR.
class SerialPort final : public ModemLines {
public:
    // Throws console::SetupError with the one line to show: the port could not be opened, or
    // it has no control lines (a pseudo-terminal has none).
    explicit SerialPort(const std::string& path);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void RaisePower() override;
    unsigned Read() override;
    void AwaitChange() override;
    void Interrupt() noexcept override;

    static int WakeSignal();

private:
    std::string m_path;
    console::Descriptor m_descriptor;
    struct sigaction m_oldAction {};
    std::atomic<bool> m_waiting{false};
    std::atomic<pthread_t> m_waiter{};
};

// The line for a serial port that could not be opened: the reason, and what to do about the
// common one, permission.
std::string SerialOpenFailure(const std::string& path, int error);

}  // namespace keying
