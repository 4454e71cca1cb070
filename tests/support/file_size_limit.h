#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace testing_support {

// A disk that fills up, stood in for by the limit on file sizes, so that a test runs as any
// user and needs no mount: for the scope, no file may grow past the given size, and a write
// that would fails short. The limit is given back however the scope ends. The system's signal
// at the limit, which would end the test, is ignored for the scope too, unless the test is
// there to see that the code under test ignores it itself.
class ScopedFileSizeLimit {
public:
    enum class Signal { Ignored, AsItIs };

    explicit ScopedFileSizeLimit(rlim_t bytes, Signal signal = Signal::Ignored) : m_signal(signal) {
        if (m_signal == Signal::Ignored) m_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0) ADD_FAILURE() << "getrlimit failed";
        rlimit small = m_previous;
        small.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ADD_FAILURE() << "setrlimit failed";
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        if (m_signal == Signal::Ignored) std::signal(SIGXFSZ, m_handler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    Signal m_signal;
    rlimit m_previous{};
    void (*m_handler)(int) = SIG_DFL;
};

}  // namespace testing_support
