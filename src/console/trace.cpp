#include "console/trace.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace console::trace {

namespace {

std::int64_t Nanoseconds() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct NoteStamp {
    std::int64_t Time;
    const char* Event;  // a note when empty
    int Frequency;
    std::int64_t Frames;
};

// Notes stamped by the audio thread wait here until the program thread writes them; a full
// ring drops the newest, which only a program that never marks anything could cause.
constexpr std::size_t RingSize = 1024;

class Log {
public:
    Log() {
        const char* path = std::getenv("VEKMC1_TRACE");
        if (path == nullptr || *path == '\0') return;
        m_file = std::fopen(path, "we");
        if (m_file == nullptr) return;
        m_enabled.store(true, std::memory_order_release);
        Write("start", {});
    }

    ~Log() {
        if (m_file == nullptr) return;
        m_enabled.store(false, std::memory_order_release);
        const std::lock_guard lock(m_mutex);
        Drain();
        std::fclose(m_file);
        m_file = nullptr;
    }

    bool Enabled() const noexcept { return m_enabled.load(std::memory_order_acquire); }

    void Write(std::string_view event, std::string_view detail) {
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

    void Stamp(const char* event, int frequency, std::int64_t frames) noexcept {
        const std::uint64_t written = m_written.load(std::memory_order_relaxed);
        if (written - m_read.load(std::memory_order_acquire) >= RingSize) return;
        m_ring[written % RingSize] = NoteStamp{Nanoseconds(), event, frequency, frames};
        m_written.store(written + 1, std::memory_order_release);
    }

private:
    void Drain() {
        const std::uint64_t written = m_written.load(std::memory_order_acquire);
        std::uint64_t read = m_read.load(std::memory_order_relaxed);
        for (; read != written; ++read) {
            const NoteStamp& stamp = m_ring[read % RingSize];
            if (stamp.Event != nullptr) {
                std::fprintf(m_file, "%lld %s\n", static_cast<long long>(stamp.Time), stamp.Event);
                continue;
            }
            std::fprintf(m_file, "%lld note %d %lld\n", static_cast<long long>(stamp.Time),
                         stamp.Frequency, static_cast<long long>(stamp.Frames));
        }
        m_read.store(read, std::memory_order_release);
    }

    std::atomic<bool> m_enabled{false};
    std::FILE* m_file = nullptr;
    std::mutex m_mutex;
    std::array<NoteStamp, RingSize> m_ring{};
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_read{0};
};

Log& TheLog() {
    static Log log;
    return log;
}

// Opened before main, so the audio thread never meets a half-built log.
[[maybe_unused]] const bool OpenedEarly = (TheLog(), true);

}  // namespace

bool Writing() noexcept { return TheLog().Enabled(); }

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
