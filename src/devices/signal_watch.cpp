#include "devices/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace devices {

namespace {

volatile std::sig_atomic_t g_terminatingSignal = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_stopRequested = 0;
bool g_stopsTaken = false;
struct sigaction g_stopBefore {};
int g_wakePipe[2] = {-1, -1};
constexpr std::array<int, 6> WatchedSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT};

extern "C" void OnSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGWINCH) {
        g_resized = 1;
    } else if (signal == SIGCONT) {
        g_continued = 1;
    } else if (signal == SIGTSTP) {
        g_stopRequested = 1;
    } else if (g_terminatingSignal == 0) {
        g_terminatingSignal = signal;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakePipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalWatch::SignalWatch(Stops stops) {
    if (::pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_wakePipe[0] = g_wakePipe[1] = -1;
    }
    g_terminatingSignal = 0;
    g_resized = 0;
    g_continued = 0;
    g_stopRequested = 0;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : WatchedSignals) ::sigaction(signal, &action, nullptr);
    // A stop the program was started ignoring (by a shell without job control) stays ignored.
    g_stopsTaken = stops == Stops::Taken && ::sigaction(SIGTSTP, nullptr, &g_stopBefore) == 0 &&
                   g_stopBefore.sa_handler != SIG_IGN;
    if (g_stopsTaken) ::sigaction(SIGTSTP, &action, nullptr);
}

SignalWatch::~SignalWatch() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : WatchedSignals) ::sigaction(signal, &action, nullptr);
    if (g_stopsTaken) ::sigaction(SIGTSTP, &g_stopBefore, nullptr);
    g_stopsTaken = false;
    for (int& descriptor : g_wakePipe) {
        if (descriptor >= 0) ::close(descriptor);
        descriptor = -1;
    }
}

int SignalWatch::WakeDescriptor() const { return g_wakePipe[0]; }

void SignalWatch::DrainWakeUps() const {
    char bytes[64];
    while (::read(g_wakePipe[0], bytes, sizeof bytes) > 0) {}
}

int SignalWatch::TerminatingSignal() const { return g_terminatingSignal; }

bool SignalWatch::TakeResize() const {
    if (g_resized == 0) return false;
    g_resized = 0;
    return true;
}

bool SignalWatch::TakeContinued() const {
    if (g_continued == 0) return false;
    g_continued = 0;
    return true;
}

bool SignalWatch::TakeStopRequest() const {
    if (g_stopRequested == 0) return false;
    g_stopRequested = 0;
    return true;
}

}  // namespace devices
