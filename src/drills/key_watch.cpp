#include "drills/key_watch.h"

#include <chrono>
#include <type_traits>
#include <utility>

#include "console/console.h"
#include "console/trace.h"
#include "shell/traps.h"

namespace drills {

namespace {

ScopedKeyWatch::Taker* g_taker = nullptr;
bool g_inWatch = false;

// The trap check, as at every boundary, then the keys. Reading a key and what the taker writes
// pass boundaries of their own, where the hook does no more than the trap check.
void WatchStep() {
    if (g_taker == nullptr || g_inWatch) {
        shell::PollEvents();
        return;
    }
    g_inWatch = true;
    struct Reset {
        ~Reset() { g_inWatch = false; }
    } reset;
    shell::PollEvents();
    for (std::string key = console::PollKey(); !key.empty(); key = console::PollKey()) {
        (*g_taker)(key, console::Current().Now());
    }
}

}  // namespace

ScopedKeyWatch::ScopedKeyWatch(Taker taker) : m_taker(std::move(taker)) {
    g_taker = &m_taker;
    console::SetStepHook(&WatchStep);
}

ScopedKeyWatch::~ScopedKeyWatch() {
    console::SetStepHook(&shell::PollEvents);
    g_taker = nullptr;
}

TimedKey KeyBefore(console::TimePoint deadline) {
    for (;;) {
        if (std::string key = console::PollKey(); !key.empty()) {
            return {std::move(key), console::Current().Now()};
        }
        const console::TimePoint now = console::Current().Now();
        if (now >= deadline) return {{}, now};
        console::Current().WaitUntil(deadline, console::WaitReason::Key);
    }
}

void RestUntil(console::TimePoint until) {
    for (;;) {
        while (!console::PollKey().empty()) {}
        if (console::Current().Now() >= until) return;
        console::Current().WaitUntil(until, console::WaitReason::Tone);
    }
}

void MarkSoundEnd(console::TimePoint end) {
    // The console's clock is the monotonic one the trace stamps its events by.
    static_assert(std::is_same_v<console::Clock, std::chrono::steady_clock>);
    console::trace::Mark(
        "sound-ends",
        std::chrono::duration_cast<std::chrono::nanoseconds>(end.time_since_epoch()).count());
}

}  // namespace drills
