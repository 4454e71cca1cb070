#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

namespace testing_support {

template <class Result>
struct PipeOpening {
    bool Returned;  // by itself, without a reader letting it through
    Result Given;   // what the open gave
};

// For an open that must never wait for a named pipe's reader: runs open() on a thread of its
// own while the pipe has a reader (reading) or none, and waits ten seconds for it at most. An
// open still waiting then is let through by a reader of the test's own, so that the test ends
// either way and says so.
template <class Open>
auto OpenBesideAPipe(const std::string& pipe, bool reading, Open&& open)
    -> PipeOpening<decltype(open())> {
    const int reader = reading ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    auto opening = std::async(std::launch::async, std::forward<Open>(open));
    const bool returned = opening.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const int release = returned ? -1 : ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    PipeOpening<decltype(open())> result{returned, opening.get()};
    if (release >= 0) ::close(release);
    if (reader >= 0) ::close(reader);
    return result;
}

}  // namespace testing_support
