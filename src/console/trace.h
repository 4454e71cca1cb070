#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

// Time stamps for measuring the program from outside: when VEKMC1_TRACE names a file, each
// event is written there as a line "NANOSECONDS EVENT DETAIL", the time on the monotonic
// clock. With the variable unset every call returns at once and nothing is written.
namespace console::trace {

// Any thread: the trace file named by VEKMC1_TRACE is open and being written.
bool Writing() noexcept;
// Why VEKMC1_TRACE was refused (it names a pipe, a device or a folder), as the line to print;
// empty when it was not.
std::string Refusal();

// Any thread but one that renders sound: takes a lock and writes the file.
void Mark(std::string_view event, std::string_view detail = {});
void Mark(std::string_view event, long long detail);

// Any thread, several at once, the one that renders sound among them: a note began to leave
// the engine. Takes no lock, allocates nothing and does no I/O; the next mark writes it out, or
// the end of the program does.
void NoteStarted(int frequency, std::int64_t frames) noexcept;
// Any thread, as NoteStarted: an event of the sound device (the name a string literal).
void AudioEvent(const char* event) noexcept;

// The file behind the calls above: the program's own is opened before main from VEKMC1_TRACE,
// and a test makes one of its own.
class Log {
public:
    // Nothing is written when the path is null or empty, or cannot be opened.
    explicit Log(const char* path);
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    bool Enabled() const noexcept { return m_enabled.load(std::memory_order_acquire); }
    // Why the path was refused ("vekmc1: ..."), or empty.
    const std::string& Refusal() const { return m_refusal; }
    // Writes the line at once, the stamps waiting before it first.
    void Write(std::string_view event, std::string_view detail);
    // Keeps an event (or, without one, a note) to be written with the next line. Lock-free, for
    // any number of threads at once.
    void Stamp(const char* event, int frequency, std::int64_t frames) noexcept;

    // Stamps wait here until a line is written; a full ring drops the newest, which only a
    // program that never marks anything could cause.
    static constexpr std::size_t RingSize = 1024;

private:
    // A slot of the ring. Its turn says whose it is: Turn == n, free for the stamp numbered n;
    // Turn == n + 1, holding that stamp, published; the drain then gives it to n + RingSize.
    struct Slot {
        std::atomic<std::uint64_t> Turn{0};
        std::int64_t Time = 0;
        const char* Event = nullptr;  // a note when empty
        int Frequency = 0;
        std::int64_t Frames = 0;
    };
    void Drain();

    std::atomic<bool> m_enabled{false};
    std::FILE* m_file = nullptr;
    std::string m_refusal;
    std::mutex m_mutex;
    std::array<Slot, RingSize> m_ring;
    // Each producer claims the next stamp number here, so that no two write the same slot.
    std::atomic<std::uint64_t> m_claimed{0};
    std::uint64_t m_read = 0;  // under m_mutex
};

}  // namespace console::trace
