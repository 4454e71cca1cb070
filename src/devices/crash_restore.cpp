#include "devices/crash_restore.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace devices {

namespace {

constexpr std::array<int, 5> CrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t LongestBytes = 255;

// Two copies of the bytes, so that a crash while they are being changed still finds a whole
// one: the new copy is filled while the other stays the one in use.
struct Bytes {
    std::array<char, LongestBytes> Text{};
    std::size_t Length = 0;
};
std::array<Bytes, 2> g_bytes;
std::atomic<int> g_inUse{0};
termios g_shellModes{};
std::array<struct sigaction, CrashSignals.size()> g_earlier{};
volatile std::sig_atomic_t g_armed = 0;
// A child forked to try a sound library first inherits the handler; its crash must leave the
// parent's terminal alone.
pid_t g_owner = 0;

void WriteAll(const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

extern "C" void OnCrash(int signal, siginfo_t* info, void*) {
    if (g_armed != 0 && ::getpid() == g_owner) {
        g_armed = 0;
        const Bytes& bytes = g_bytes[static_cast<std::size_t>(g_inUse.load())];
        WriteAll(bytes.Text.data(), bytes.Length);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_shellModes);
    }
    for (std::size_t index = 0; index < CrashSignals.size(); ++index) {
        if (CrashSignals[index] == signal) ::sigaction(signal, &g_earlier[index], nullptr);
    }
    // A fault of the program's own comes again as the handler returns, now to the earlier
    // action with its own details; a signal sent from outside, or an abort, is sent again.
    if (signal == SIGABRT || info == nullptr || info->si_code <= 0) ::raise(signal);
}

}  // namespace

CrashRestore::CrashRestore(const termios& shellModes) {
    g_shellModes = shellModes;
    g_bytes = {};
    g_inUse.store(0);
    struct sigaction action {};
    action.sa_sigaction = &OnCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t index = 0; index < CrashSignals.size(); ++index) {
        ::sigaction(CrashSignals[index], &action, &g_earlier[index]);
    }
    g_owner = ::getpid();
    g_armed = 1;
}

CrashRestore::~CrashRestore() {
    g_armed = 0;
    for (std::size_t index = 0; index < CrashSignals.size(); ++index) {
        ::sigaction(CrashSignals[index], &g_earlier[index], nullptr);
    }
}

void CrashRestore::SetBytes(std::string_view bytes) {
    const int next = 1 - g_inUse.load();
    Bytes& copy = g_bytes[static_cast<std::size_t>(next)];
    copy.Length = std::min(bytes.size(), LongestBytes);
    std::memcpy(copy.Text.data(), bytes.data(), copy.Length);
    g_inUse.store(next);
}

}  // namespace devices
