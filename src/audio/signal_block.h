#pragma once

#include <csignal>

namespace audio {

// Blocks the asynchronous signals for the threads started in its scope, so that they all
// reach the program thread and wake its waits.
class ScopedSignalBlock {
public:
    ScopedSignalBlock();
    ~ScopedSignalBlock();
    ScopedSignalBlock(const ScopedSignalBlock&) = delete;
    ScopedSignalBlock& operator=(const ScopedSignalBlock&) = delete;

private:
    sigset_t m_old;
};

}  // namespace audio
