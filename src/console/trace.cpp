#include "console/trace.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "console/printable.h"
#include "console/regular_file.h"

namespace console::trace {

namespace {

std::int64_t Nanoseconds() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

Log& TheLog() {
    static Log log(std::getenv("VEKMC1_TRACE"));
    return log;
}

// Opened before main, so that no thread of the sound meets a half-built log.
[[maybe_unused]] const bool OpenedEarly = (TheLog(), true);

}  // namespace

Log::Log(const char* path) {
    for (std::size_t index = 0; index < RingSize; ++index) m_ring[index].Turn.store(index);
    if (path == nullptr || *path == '\0') return;
    std::string whyNot;
    const int descriptor = OpenRegularFileForWriting(path, whyNot);
    if (descriptor >= 0) m_file = ::fdopen(descriptor, "w");
    if (m_file == nullptr) {
        if (descriptor >= 0) ::close(descriptor);
        // A file that cannot be made leaves the program untraced, as it always has; a path
        // that names something else is refused.
        if (whyNot == NotARegularFile) {
            m_refusal = "vekmc1: cannot write the trace file '" + Printable(path) +
                        "' (VEKMC1_TRACE): " + whyNot;
        }
        return;
    }
    m_enabled.store(true, std::memory_order_release);
    Write("start", {});
}

Log::~Log() {
    if (m_file == nullptr) return;
    m_enabled.store(false, std::memory_order_release);
    const std::lock_guard lock(m_mutex);
    Drain();
    std::fclose(m_file);
    m_file = nullptr;
}

void Log::Write(std::string_view event, std::string_view detail) {
    const std::int64_t time = Nanoseconds();
    const std::lock_guard lock(m_mutex);
    if (m_file == nullptr) return;
    Drain();
    std::string line = std::to_string(time);
    line.append(" ").append(event);
    if (!detail.empty()) line.append(" ").append(detail);
    line += '\n';
    std::fputs(line.c_str(), m_file);
    std::fflush(m_file);
}

void Log::Stamp(const char* event, int frequency, std::int64_t frames) noexcept {
    std::uint64_t number = m_claimed.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    for (;;) {
        slot = &m_ring[number % RingSize];
        const std::uint64_t turn = slot->Turn.load(std::memory_order_acquire);
        if (turn == number) {
            if (m_claimed.compare_exchange_weak(number, number + 1, std::memory_order_relaxed)) {
                break;
            }
        } else if (turn < number) {
            return;  // the ring is full: the slot still holds a stamp not yet written
        } else {
            number = m_claimed.load(std::memory_order_relaxed);  // another producer took it
        }
    }
    slot->Time = Nanoseconds();
    slot->Event = event;
    slot->Frequency = frequency;
    slot->Frames = frames;
    slot->Turn.store(number + 1, std::memory_order_release);
}

// A stamp claimed but not yet published ends the drain; it and those after it go with the
// next line.
void Log::Drain() {
    for (;; ++m_read) {
        Slot& slot = m_ring[m_read % RingSize];
        if (slot.Turn.load(std::memory_order_acquire) != m_read + 1) break;
        if (slot.Event != nullptr) {
            std::fprintf(m_file, "%lld %s\n", static_cast<long long>(slot.Time), slot.Event);
        } else {
            std::fprintf(m_file, "%lld note %d %lld\n", static_cast<long long>(slot.Time),
                         slot.Frequency, static_cast<long long>(slot.Frames));
        }
        slot.Turn.store(m_read + RingSize, std::memory_order_release);
    }
}

bool Writing() noexcept { return TheLog().Enabled(); }

std::string Refusal() { return TheLog().Refusal(); }

void Mark(std::string_view event, std::string_view detail) {
    Log& log = TheLog();
    if (log.Enabled()) log.Write(event, detail);
}

void Mark(std::string_view event, long long detail) {
    Log& log = TheLog();
    if (log.Enabled()) log.Write(event, std::to_string(detail));
}

void NoteStarted(int frequency, std::int64_t frames) noexcept {
    Log& log = TheLog();
    if (log.Enabled()) log.Stamp(nullptr, frequency, frames);
}

void AudioEvent(const char* event) noexcept {
    Log& log = TheLog();
    if (log.Enabled()) log.Stamp(event, 0, 0);
}

}  // namespace console::trace
