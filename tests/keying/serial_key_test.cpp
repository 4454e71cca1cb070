#include "keying/serial_key.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "console/setup_error.h"

namespace keying {
namespace {

using std::chrono::milliseconds;

const TimePoint Start = TimePoint{} + std::chrono::seconds(50);

// Modem lines that change as the test says: each step is one change the watcher sees, at the
// time the step gives, which is what the stamp then reads.
class FakeLines final : public ModemLines {
public:
    struct Step {
        int AtMilliseconds;
        unsigned Lines;
        bool Gone = false;
    };

    void Add(const Step& step) {
        {
            const std::lock_guard lock(m_lock);
            m_steps.push_back(step);
        }
        m_changed.notify_all();
    }
    TimePoint Now() {
        const std::lock_guard lock(m_lock);
        return m_now;
    }
    // Interrupts to drop, as if each came just before the wait began; or all of them, for a
    // wait that will not end until Release.
    void LoseInterrupts(int count) {
        const std::lock_guard lock(m_lock);
        m_interruptsToLose = count;
    }
    // The watcher may end, and free this, as soon as the lock is let go: notified under it.
    void Release() {
        const std::lock_guard lock(m_lock);
        m_interruptsToLose = 0;
        m_interrupted = true;
        m_changed.notify_all();
    }
    // Until the watcher is in its wait, so that a stop finds it there.
    bool AwaitWatcher() {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_waiting; });
    }
    std::shared_ptr<std::atomic<int>> InterruptCount = std::make_shared<std::atomic<int>>(0);
    bool Powered() {
        const std::lock_guard lock(m_lock);
        return m_powered;
    }

    void RaisePower() override {
        const std::lock_guard lock(m_lock);
        m_powered = true;
    }
    unsigned Read() override {
        const std::lock_guard lock(m_lock);
        return m_lines;
    }
    void AwaitChange() override {
        std::unique_lock lock(m_lock);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_steps.empty() || m_interrupted; });
        m_waiting = false;
        if (m_steps.empty()) {
            m_interrupted = false;
            return;
        }
        const Step step = m_steps.front();
        m_steps.pop_front();
        m_now = Start + milliseconds(step.AtMilliseconds);
        if (step.Gone) throw KeySourceGone{"unplugged"};
        m_lines = step.Lines;
    }
    void Interrupt() noexcept override {
        {
            const std::lock_guard lock(m_lock);
            ++*InterruptCount;
            if (m_interruptsToLose != 0) {
                if (m_interruptsToLose > 0) --m_interruptsToLose;
                return;
            }
            m_interrupted = true;
        }
        m_changed.notify_all();
    }

    unsigned m_lines = 0;  // read before the watcher starts: the lines as the session opens

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    TimePoint m_now = Start;
    bool m_interrupted = false;
    bool m_waiting = false;
    int m_interruptsToLose = 0;
    bool m_powered = false;
};

struct Source {
    FakeLines* Lines;
    std::unique_ptr<SerialKey> Key;
};

Source StartSource(KeyRoles roles = {}, unsigned linesAtStart = 0) {
    auto lines = std::make_unique<FakeLines>();
    FakeLines* fake = lines.get();
    fake->m_lines = linesAtStart;
    auto key = std::make_unique<SerialKey>(std::move(lines), roles, [fake] { return fake->Now(); });
    return {fake, std::move(key)};
}

// The changes the source hands over, waiting on its descriptor as the program thread will,
// until there are `count` of them or five seconds have passed.
std::vector<InputChange> TakeChanges(SerialKey& key, std::size_t count) {
    std::vector<InputChange> changes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (changes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd wake{key.WakeDescriptor(), POLLIN, 0};
        ::poll(&wake, 1, 100);
        for (const InputChange& change : key.TakeChanges()) changes.push_back(change);
    }
    return changes;
}

InputChange Change(KeyInput input, bool down, int atMilliseconds) {
    return {input, down, Start + milliseconds(atMilliseconds)};
}

TEST(SerialKey, CtsAndDsrAreThePaddlesStampedAsTheyChange) {
    struct Case {
        std::string Name;
        KeyRoles Roles;
        std::vector<FakeLines::Step> Steps;
        std::vector<InputChange> Expected;
    };
    using namespace modem_line;
    constexpr KeyInput Dit = KeyInput::Dit;
    constexpr KeyInput Dah = KeyInput::Dah;
    const Case cases[] = {
        {"a dit and a dah",
         {},
         {{100, Cts}, {160, 0}, {220, Dsr}, {400, 0}},
         {Change(Dit, true, 100), Change(Dit, false, 160), Change(Dah, true, 220),
          Change(Dah, false, 400)}},
        {"a squeeze: both at once, then one by one",
         {},
         {{10, Cts | Dsr}, {70, Dsr}, {90, 0}},
         {Change(Dit, true, 10), Change(Dah, true, 10), Change(Dit, false, 70),
          Change(Dah, false, 90)}},
        {"swapped paddles",
         {true},
         {{5, Cts}, {6, 0}},
         {Change(Dah, true, 5), Change(Dah, false, 6)}},
        {"a wake that changed nothing", {}, {{5, 0}, {7, Cts}}, {Change(Dit, true, 7)}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.Name);
        Source source = StartSource(row.Roles);
        EXPECT_TRUE(source.Lines->Powered());
        for (const FakeLines::Step& step : row.Steps) source.Lines->Add(step);
        EXPECT_EQ(TakeChanges(*source.Key, row.Expected.size()), row.Expected);
        EXPECT_EQ(source.Key->Ended(), std::nullopt);
    }
}

TEST(SerialKey, AKeyDownAsTheSessionStartsIsADownThen) {
    Source source = StartSource({}, modem_line::Cts);
    EXPECT_EQ(TakeChanges(*source.Key, 1), (std::vector{Change(KeyInput::Dit, true, 0)}));
}

TEST(SerialKey, ADeviceThatGoesAwayEndsTheSourceAfterItsLastChanges) {
    Source source = StartSource();
    source.Lines->Add({100, modem_line::Cts});
    source.Lines->Add({150, 0, true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wake{source.Key->WakeDescriptor(), POLLIN, 0};
        ::poll(&wake, 1, 100);
        if (source.Key->Ended()) break;
        // The reason waits until the change before it is taken.
        if (wake.revents != 0) {
            EXPECT_EQ(source.Key->TakeChanges(), (std::vector{Change(KeyInput::Dit, true, 100)}));
        }
    }
    EXPECT_EQ(source.Key->Ended(), "unplugged");
}

TEST(SerialKey, StopsTheWatcherEvenWhenAWakeIsLost) {
    // The wake of a real port is a signal, and one sent just before the watcher begins its
    // wait is lost; the stop sends it again until the watcher has ended.
    Source source = StartSource();
    source.Lines->LoseInterrupts(3);
    ASSERT_TRUE(source.Lines->AwaitWatcher());
    const auto before = std::chrono::steady_clock::now();
    const auto interrupts = source.Lines->InterruptCount;  // outlives the source
    source.Key.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, SerialKey::StopLimit);
    EXPECT_EQ(*interrupts, 4);
}

TEST(SerialKey, AWatcherThatNeverWakesIsLeftAfterTheStopLimit) {
    Source source = StartSource();
    source.Lines->LoseInterrupts(-1);
    ASSERT_TRUE(source.Lines->AwaitWatcher());
    FakeLines* lines = source.Lines;
    const auto before = std::chrono::steady_clock::now();
    source.Key.reset();
    EXPECT_GE(std::chrono::steady_clock::now() - before, SerialKey::StopLimit);
    EXPECT_GT(*lines->InterruptCount, 10);
    lines->Release();  // still alive: the watcher holds it until it ends
}

TEST(SerialKey, APortThatCannotBeOpenedGivesOneLineWithTheReason) {
    const auto message = [](const std::string& path) {
        try {
            SerialPort port(path);
        } catch (const console::SetupError& error) {
            return error.Message;
        }
        return std::string("opened");
    };
    EXPECT_EQ(message("/nonexistent/ttyUSB9"),
              "vekmc1: cannot open the key's serial port '/nonexistent/ttyUSB9': No such file or "
              "directory");
    // A pseudo-terminal opens, but has no modem lines.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    EXPECT_EQ(message(terminal).find("vekmc1: '" + terminal + "' has no modem control lines"), 0u)
        << message(terminal);
    ::close(master);
    // Root opens anything, so the hint is tried on the line itself.
    EXPECT_EQ(SerialOpenFailure("/dev/ttyS0", EACCES),
              "vekmc1: cannot open the key's serial port '/dev/ttyS0': Permission denied (serial "
              "ports belong to the dialout group: sudo adduser $USER dialout, then log in again)");
}

}  // namespace
}  // namespace keying
