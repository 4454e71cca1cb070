#include "keying/serial_key.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <initializer_list>

#include "console/setup_error.h"

namespace keying {

namespace {

// The terminal's signals are the program thread's to act on; only the wake comes here, and
// a fault on this thread must still be delivered on it.
void BlockAllButTheWake() {
    sigset_t set;
    sigfillset(&set);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&set, signal);
    sigdelset(&set, SerialPort::WakeSignal());
    ::pthread_sigmask(SIG_SETMASK, &set, nullptr);
}

void Ring(int wake) noexcept {
    const std::uint64_t one = 1;
    // Only a full counter fails, and then the program thread has a wake waiting anyway.
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
}

}  // namespace

SerialKey::SerialKey(std::unique_ptr<ModemLines> lines, KeyRoles roles, Stamp stamp)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->Lines = std::move(lines);
    m_shared->Roles = roles;
    m_shared->Now = std::move(stamp);
    m_shared->Wake =
        std::make_unique<console::Descriptor>(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (m_shared->Wake->Get() < 0) {
        throw console::SetupError{
            "vekmc1: cannot watch the key's serial port: no event descriptor"};
    }
    try {
        m_shared->Lines->RaisePower();
    } catch (const KeySourceGone& gone) {
        throw console::SetupError{"vekmc1: " + gone.Reason};
    }
    m_watcher = std::thread(&SerialKey::Watch, m_shared);
}

SerialKey::~SerialKey() {
    Shared& shared = *m_shared;
    shared.Stop.store(true, std::memory_order_release);
    std::unique_lock lock(shared.FinishedLock);
    const auto deadline = std::chrono::steady_clock::now() + StopLimit;
    // A wake may come just before the watcher starts to wait, and be lost: send it again.
    while (!shared.Finished && std::chrono::steady_clock::now() < deadline) {
        shared.Lines->Interrupt();
        shared.FinishedChanged.wait_for(lock, InterruptEvery, [&] { return shared.Finished; });
    }
    const bool finished = shared.Finished;
    lock.unlock();
    if (finished) {
        m_watcher.join();
    } else {
        m_watcher.detach();  // it holds what it shares, and ends when its wait does
    }
}

int SerialKey::WakeDescriptor() const { return m_shared->Wake->Get(); }

std::vector<InputChange> SerialKey::TakeChanges() {
    // Emptied first: a change put after this rings again.
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_shared->Wake->Get(), &count, sizeof count);
    std::vector<InputChange> changes;
    while (const auto change = m_shared->Ring.Take()) changes.push_back(*change);
    return changes;
}

std::optional<std::string> SerialKey::Ended() const {
    if (!m_shared->Ended.load(std::memory_order_acquire)) return std::nullopt;
    if (m_shared->Ring.Pending()) return std::nullopt;
    return m_shared->EndReason;
}

void SerialKey::Watch(const std::shared_ptr<Shared>& shared) {
    BlockAllButTheWake();
    Shared& state = *shared;
    const KeyInput dit = state.Roles.PaddlesSwapped ? KeyInput::Dah : KeyInput::Dit;
    const KeyInput dah = state.Roles.PaddlesSwapped ? KeyInput::Dit : KeyInput::Dah;
    unsigned before = 0;
    const auto report = [&](unsigned lines, TimePoint at) {
        const unsigned changed = lines ^ before;
        if ((changed & modem_line::Cts) != 0)
            state.Ring.Put({dit, (lines & modem_line::Cts) != 0, at});
        if ((changed & modem_line::Dsr) != 0)
            state.Ring.Put({dah, (lines & modem_line::Dsr) != 0, at});
        before = lines;
        if (changed != 0) Ring(state.Wake->Get());
    };
    try {
        report(state.Lines->Read(), state.Now());  // a key already down as the session starts
        while (!state.Stop.load(std::memory_order_acquire)) {
            state.Lines->AwaitChange();
            const TimePoint at = state.Now();  // as it comes, before anything else
            if (state.Stop.load(std::memory_order_acquire)) break;
            report(state.Lines->Read(), at);
        }
    } catch (const KeySourceGone& gone) {
        state.EndReason = gone.Reason;
        state.Ended.store(true, std::memory_order_release);
        Ring(state.Wake->Get());
    }
    {
        const std::lock_guard lock(state.FinishedLock);
        state.Finished = true;
    }
    state.FinishedChanged.notify_all();
}

}  // namespace keying
