#include "keying/modem_lines.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/printable.h"
#include "console/setup_error.h"

namespace keying {

namespace {

void NothingToDo(int) {}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

std::string SerialOpenFailure(const std::string& path, int error) {
    std::string line = "vekmc1: cannot open the key's serial port '" + console::Printable(path) +
                       "': " + Reason(error);
    if (error == EACCES) {
        line +=
            " (serial ports belong to the dialout group: sudo adduser $USER dialout, then log in "
            "again)";
    }
    return line;
}

int SerialPort::WakeSignal() { return SIGRTMIN + 5; }

SerialPort::SerialPort(const std::string& path)
    : m_path(path), m_descriptor(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
    if (m_descriptor.Get() < 0) throw console::SetupError{SerialOpenFailure(path, errno)};
    int lines = 0;
    if (::ioctl(m_descriptor.Get(), TIOCMGET, &lines) != 0) {
        throw console::SetupError{"vekmc1: '" + console::Printable(path) +
                                  "' has no modem control lines to read a key from (" +
                                  Reason(errno) + "): give a serial port, such as /dev/ttyUSB0"};
    }
    // No SA_RESTART: the wait must fail with EINTR rather than go on.
    struct sigaction action {};
    action.sa_handler = &NothingToDo;
    sigemptyset(&action.sa_mask);
    ::sigaction(WakeSignal(), &action, &m_oldAction);
}

SerialPort::~SerialPort() { ::sigaction(WakeSignal(), &m_oldAction, nullptr); }

void SerialPort::RaisePower() {
    const int power = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(m_descriptor.Get(), TIOCMBIS, &power) != 0) {
        throw KeySourceGone{"cannot raise DTR and RTS on '" + console::Printable(m_path) +
                            "': " + Reason(errno)};
    }
}

unsigned SerialPort::Read() {
    int lines = 0;
    if (::ioctl(m_descriptor.Get(), TIOCMGET, &lines) != 0) {
        throw KeySourceGone{"the serial port '" + console::Printable(m_path) +
                            "' went away: " + Reason(errno)};
    }
    return ((lines & TIOCM_CTS) != 0 ? modem_line::Cts : 0) |
           ((lines & TIOCM_DSR) != 0 ? modem_line::Dsr : 0);
}

void SerialPort::AwaitChange() {
    m_waiter.store(::pthread_self(), std::memory_order_relaxed);
    m_waiting.store(true, std::memory_order_release);
    const int result = ::ioctl(m_descriptor.Get(), TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR);
    const int error = errno;
    m_waiting.store(false, std::memory_order_release);
    if (result != 0 && error != EINTR) {
        throw KeySourceGone{"the serial port '" + console::Printable(m_path) +
                            "' went away: " + Reason(error)};
    }
}

void SerialPort::Interrupt() noexcept {
    if (m_waiting.load(std::memory_order_acquire)) {
        ::pthread_kill(m_waiter.load(std::memory_order_relaxed), WakeSignal());
    }
}

}  // namespace keying
