#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/descriptor.h"
#include "keying/input_ring.h"
#include "keying/key_protocol.h"
#include "keying/modem_lines.h"

namespace keying {

// A key on a serial port's control lines: CTS is the straight key or the dit paddle, DSR the
// dah paddle (the other way round when the paddles are swapped). A thread of its own, the
// serial key watcher (README.md beside this file), waits for the lines to change, stamps each
// change as it comes and hands it over through a ring without locks; the program thread takes
// the changes when WakeDescriptor is readable, in the wait it makes anyway.
class SerialKey {
public:
    using Stamp = std::function<TimePoint()>;
    // Waits this long for the watcher to end when stopped; past it the watcher is left to end
    // by itself, holding only what it shares.
    static constexpr auto StopLimit = std::chrono::seconds(1);
    static constexpr auto InterruptEvery = std::chrono::milliseconds(10);

    // Raises DTR and RTS and starts the watcher. The stamp is the monotonic clock but in tests.
    SerialKey(
        std::unique_ptr<ModemLines> lines, KeyRoles roles,
        Stamp stamp = [] { return std::chrono::steady_clock::now(); });
    // Stops the watcher: bounded by StopLimit.
    ~SerialKey();
    SerialKey(const SerialKey&) = delete;
    SerialKey& operator=(const SerialKey&) = delete;

    // Readable when a change may be waiting; TakeChanges empties it.
    int WakeDescriptor() const;
    // The changes since the last call, in order.
    std::vector<InputChange> TakeChanges();
    // Why the key source ended (its device went away), once every change before it is taken.
    std::optional<std::string> Ended() const;
    // Changes were lost because the program thread took none for too long.
    bool LostChanges() const { return m_shared->Ring.Overflowed(); }

private:
    struct Shared {
        std::unique_ptr<ModemLines> Lines;
        KeyRoles Roles;
        Stamp Now;
        InputRing Ring;
        std::unique_ptr<console::Descriptor> Wake;
        std::atomic<bool> Stop{false};
        std::string EndReason;  // written before Ended is set, read only after
        std::atomic<bool> Ended{false};
        std::mutex FinishedLock;
        std::condition_variable FinishedChanged;
        bool Finished = false;
    };
    static void Watch(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_watcher;
};

}  // namespace keying
