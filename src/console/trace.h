#pragma once

#include <cstdint>
#include <string_view>

// Time stamps for measuring the program from outside: when VEKMC1_TRACE names a file, each
// event is written there as a line "NANOSECONDS EVENT DETAIL", the time on the monotonic
// clock. With the variable unset every call returns at once and nothing is written.
namespace console::trace {

// Any thread: the trace file named by VEKMC1_TRACE is open and being written.
bool Writing() noexcept;

// Program thread only.
void Mark(std::string_view event, std::string_view detail = {});
void Mark(std::string_view event, long long detail);

// Audio thread: a note began to leave the engine. Takes no lock and does no I/O; the program
// thread writes it out with its next mark, or when the program ends.
void NoteStarted(int frequency, std::int64_t frames) noexcept;
// Audio thread: an event of the sound device (the name a string literal), stamped the same way.
void AudioEvent(const char* event) noexcept;

}  // namespace console::trace
